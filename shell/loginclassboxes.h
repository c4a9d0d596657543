#pragma once

#include <QObject>
#include <QStringList>

class LoginFlow;
class LoginWindowForm;
class QWidget;

// The login window's class configuration: the school and class boxes. The flow offers the
// teacher's schools and a school's classes; each entry stands for what the flow offered when the
// box was filled. The confirm hands the chosen entries to the flow, which takes the class once its
// roster is in use.
class LoginClassBoxes : public QObject
{
    Q_OBJECT
public:
    // Over the form's built boxes; window: where a hint shows.
    LoginClassBoxes(LoginWindowForm &form, LoginFlow &flow, QWidget *window);

Q_SIGNALS:
    // The window waits for the flow (no other school, no confirm) or is free again.
    void busy(bool busy);

private:
    void onSchoolsOffered(const QStringList &names);
    void onSchoolChosen(int index);
    void onClassesOffered(const QStringList &names);
    void onConfirm();

    LoginWindowForm &mForm;
    LoginFlow &mFlow;
    QWidget *mWindow;
};
