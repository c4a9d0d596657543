#pragma once

#include "activities/attendancetally.h"

#include <QWidget>

class ColorProgressBar;
class ILabel;
class ProgressBar;
class QLabel;
class QPushButton;
class QTimer;

// The small attendance window: starts a check-in on the station, counts the students whose
// cards check in within the run's 60 seconds, and shows who is present and who is absent.
class TAttenceWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRunMs = 60000;

    explicit TAttenceWindow(QWidget *parent = nullptr);
    ~TAttenceWindow() override;

    // How long a run lasts; tests shorten it.
    void setRunInterval(int ms);

    bool isRunning() const { return mRunning; }
    int presentCount() const { return mTally.presentCount(); }
    ColorProgressBar *ring() const { return mRing; }
    ProgressBar *busyIndicator() const { return mBusyIndicator; }
    ILabel *expectedLabel() const { return mExpectedLabel; }
    ILabel *presentLabel() const { return mPresentLabel; }
    ILabel *absentLabel() const { return mAbsentLabel; }
    QPushButton *startButton() const { return mStartButton; }

Q_SIGNALS:
    void close_student_window();

public Q_SLOTS:
    void onCloseClicked();
    void onBtnStartClick();
    void onAttenceReport(const QString &mac);
    void onAttenceFinish(int code, const QString &error);
    void onConnectStateChanged(int state);
    void onAtHereClicked();
    void onNotAtHereClicked();
    void onAttenceTimerout();

private:
    static void setCountText(QLabel *label, int n);
    void endRun();
    void showAbsentResult();
    void showList(const QString &title, const QList<Student> &students);

    ColorProgressBar *mRing = nullptr;
    ProgressBar *mBusyIndicator = nullptr;
    ILabel *mExpectedLabel = nullptr;
    ILabel *mPresentLabel = nullptr;
    ILabel *mAbsentLabel = nullptr;
    QPushButton *mStartButton = nullptr;
    AttendanceTally mTally;
    bool mRunning = false;
    QTimer *mRunTimer = nullptr;
};
