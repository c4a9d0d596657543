#pragma once

#include "foundation/shadowwindow.h"

#include <memory>

class QTimer;
class SoundEffect;
struct TimerWindowForm;

// The classroom timer: a stopwatch ("计时") counting up in hours, minutes and seconds, and a
// countdown ("倒计时") set with four digit selectors that beeps through its last five seconds.
// Every counted second is one tick of a 1000 ms timer. Deleted when closed.
class TimerWindow : public ShadowWindow
{
    Q_OBJECT
public:
    explicit TimerWindow(QWidget *parent = nullptr);
    ~TimerWindow() override;

    int mode() const { return mMode; }
    // The tick timer: running while the window counts.
    QTimer *tickTimer() const { return mTimer; }

public Q_SLOTS:
    void on_btnTimer_clicked();
    void on_btnAlarm_clicked();
    void on_btnStart_clicked();
    void on_btnPause_clicked();
    void on_btnRestart_clicked();
    void onTimerOut();

private:
    void buildForm();
    void applyMode();
    void showStopwatch();
    void showCountdown();
    void showStartButton(bool idle);
    void setSelectorButtonsVisible(bool visible);

    std::unique_ptr<TimerWindowForm> mUi;
    int mMode = 0;
    QTimer *mTimer = nullptr;
    int mElapsed = 0;
    int mTotal = 300;
    SoundEffect *mBeep = nullptr;
};
