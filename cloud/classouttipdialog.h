#pragma once

#include <QDialog>

#include <functional>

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
    // `settings`: whether the class board is shown at class out, read once here.
    explicit ClassOutTipDialog(const Settings &settings, QWidget *parent = nullptr);

    // Whether the class board has a teacher card to show at this moment; set at start-up by the
    // class board. Without it the tip does not mention the board.
    static void setCurrentTeacherCardsCheck(std::function<bool()> check);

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
