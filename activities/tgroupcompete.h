#pragma once

#include "activities/groupcompetescoring.h"
#include "foundation/student.h"
#include "shell/featureservices.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ILabel;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class TGroupOperate;
class TGroupStudentWindow;

// "分组竞赛": the small window in which the class's teams compete in task and buzzer contests on
// their answer cards. It loads the teams and the day's team points, shows one button per team,
// runs the contests through the station, opens the judgement card under a team button and keeps
// the team-score panel up to date. The points go to the platform at every contest start and when
// the window closes; closing only hides the window until the platform has taken them, and a
// refused upload brings the window back so that no point is lost.
class TGroupCompete : public QWidget
{
    Q_OBJECT
public:
    explicit TGroupCompete(const FeatureServices &services, QWidget *parent);
    ~TGroupCompete() override;

    // The contest clock ticks every 1000 ms; tests may make it faster.
    void setClockInterval(int ms);

    // What tests and the panel may read.
    const GroupCompeteScoring &scoring() const { return mScoring; }
    QList<QPushButton *> teamButtons() const { return mTeamButtons; }
    QPushButton *taskButton() const { return mTaskButton; }
    QPushButton *buzzerButton() const { return mBuzzerButton; }
    QString clockText() const;
    bool running() const { return mRunning; }
    int taskStatus() const { return mTaskStatus; }
    int totalSeconds() const { return mTotalSeconds; }
    int currentTeamIndex() const { return mCurrentTeamIndex; }
    // The judgement card last opened and the member window last opened (null once gone).
    TGroupOperate *operatePopup() const;
    TGroupStudentWindow *studentWindow() const;
    // Closed by the teacher and waiting for the platform to take the last points.
    bool closing() const { return mClosing; }

Q_SIGNALS:
    void close_group_student_window();

public Q_SLOTS:
    void onCloseClicked();
    void qtimeslot();
    void handleButton();
    void onGetTeamResult(int code, QString msg);
    void onGetTeamCompeteResult(int code, QString msg);
    void onBtnTaskClick();
    void onBtnResponseClick();
    void onAnswerOne(QString sid, QString answ, int time);
    void onPreemptOne(QString ctrlId, int time);
    void handleSignalWrong();
    void handleSignalRight();
    void handleSignalDiss();
    void handleSignalPraise();
    void onUploadTeamCompeteScoresResult(int code, QString msg, int taskId);

protected:
    // Every close, the panel's included, ends the contest and sends the points first.
    void closeEvent(QCloseEvent *event) override;

private:
    // Why an upload was sent.
    enum UploadReason { UploadOnClose = 1, UploadOnStart = 2 };
    struct PendingUpload
    {
        int reason = 0;
        GroupCompeteScoring::Carried carried;
    };

    void buildLayout();
    QPushButton *createGroupBtn(const QString &name, int index);
    void setTeamButtonStyle(QPushButton *button, const char *style);
    // Sends the station's buzzer question and starts the clock; false when the frame did not go
    // out, and nothing has changed then.
    bool startContest(GroupCompeteScoring::Kind kind);
    void endTaskContest();
    void endBuzzerContest();
    void stopClock();
    void uploadScores(int reason);
    void updatePanel();
    void openStudentWindow(const QList<Student> &students, int mode);
    // Hidden after a close: gone once nothing waits for the platform and nothing is left to send.
    void finishCloseIfDone();

    FeatureServices mServices;
    QPushButton *mTaskButton = nullptr;
    QPushButton *mBuzzerButton = nullptr;
    QLabel *mClockLabel = nullptr;
    QTimer *mClockTimer = nullptr;
    QString mGroupId;
    int mSeconds = 0;
    int mTotalSeconds = 0;
    QGridLayout *mTeamGrid = nullptr;
    bool mRunning = false;
    int mTaskStatus = 0;
    int mCurrentTeamIndex = -1;
    int mUploadReason = 0;
    GroupCompeteScoring mScoring;
    QList<QPushButton *> mTeamButtons;

    // The platform's replies carry no request id: a reply is this window's own only while its
    // request waits (the first reply after it).
    bool mTeamRequestPending = false;
    bool mPointsRequestPending = false;
    QList<PendingUpload> mUploads;
    bool mClosing = false;
    // Set once the window may really go.
    bool mMayClose = false;

    QPointer<TGroupOperate> mOperate;
    QPointer<TGroupStudentWindow> mStudentWindow;
};
