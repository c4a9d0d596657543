#pragma once

#include "activities/attendanceflow.h"
#include "shell/featureservices.h"

#include <QWidget>

class ColorProgressBar;
class ILabel;
class ProgressBar;
class QLabel;
class QPushButton;

// The small attendance window: starts a check-in on the station, counts the students whose
// cards check in within the run's 60 seconds, and shows who is present and who is absent.
class TAttenceWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRunMs = AttendanceFlow::kRunMs;

    explicit TAttenceWindow(const FeatureServices &services, QWidget *parent = nullptr);
    ~TAttenceWindow() override;

    // How long a run lasts; tests shorten it.
    void setRunInterval(int ms);

    bool isRunning() const { return mFlow.isRunning(); }
    int presentCount() const { return mFlow.presentCount(); }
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
    void onAtHereClicked();
    void onNotAtHereClicked();

private:
    static void setCountText(QLabel *label, int n);
    void endRun();
    void onRunFailed(const QString &error);
    void onStationLost();
    void showAbsentResult();
    void showList(const QString &title, const QList<Student> &students);

    FeatureServices mServices;
    ColorProgressBar *mRing = nullptr;
    ProgressBar *mBusyIndicator = nullptr;
    ILabel *mExpectedLabel = nullptr;
    ILabel *mPresentLabel = nullptr;
    ILabel *mAbsentLabel = nullptr;
    QPushButton *mStartButton = nullptr;
    AttendanceFlow mFlow;
};
