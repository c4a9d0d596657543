#pragma once

#include <QObject>

class LoginFlow;
class LoginWindowForm;
class Settings;
class QWidget;

// The login window's use-time panel: how long the lesson runs before the class-over reminder
// (to its end, the teacher's own minutes, or long), the teacher's minutes in steps, kept in the
// settings as they change. The tabs move the panel between the account frame and the tab
// container.
class LoginUseTime : public QObject
{
    Q_OBJECT
public:
    // Over the form's built panel; shows the stored choice and minutes.
    LoginUseTime(LoginWindowForm &form, Settings &settings, LoginFlow &flow, QObject *parent);

    // The stored choice applies to the lesson from now on.
    void apply();
    // The lesson runs to its end until the teacher chooses.
    void applyUntilChosen();
    // Puts the panel into parent at (x, y) of the designed size, and shows it.
    void moveTo(QWidget *parent, int x, int y);

private:
    void showStored();
    void onChoiceToggled(int id, bool checked);
    void onMore();
    void onLess();
    void showMinutes();

    LoginWindowForm &mForm;
    Settings &mSettings;
    LoginFlow &mFlow;
    int mMinutes = 50;
};
