#pragma once

#include <QDialog>

#include <functional>

class LessonApi;
class QLabel;
class QTimer;
class Settings;

// The class-over tip: tells the teacher that the use time is over and counts 60 seconds down;
// the teacher may go on using the program or stop now, and when the count has run out the tip
// stops by itself. Deleted when closed.
class ClassOutTipDialog : public QDialog
{
    Q_OBJECT
public:
    // `settings`: whether the class board is shown at class out, read once here;
    // `boardHasCards`: whether the class board has a teacher card to show at this moment (none:
    // no board, and the tip does not mention it).
    explicit ClassOutTipDialog(const Settings &settings, const std::function<bool()> &boardHasCards = {},
                               QWidget *parent = nullptr);

    // Shows the tip whenever the cloud client says the use time is over (one tip at a time:
    // its timer goes on while the tip is up), and gives the teacher's answer back to it.
    static void follow(LessonApi &lessons, const Settings &settings, std::function<bool()> boardHasCards);

Q_SIGNALS:
    void resume();
    void stop();

public Q_SLOTS:
    void onBtnResumeClicked();
    void onBtnStopClicked();
    void onTimeout();

protected:
    // Without a compositing manager the room round its picture would show black: cut to it.
    void showEvent(QShowEvent *event) override;

private:
    QLabel *mCountdown = nullptr;
    QTimer *mTimer = nullptr;
    int mSeconds = 60;
};
