#pragma once

#include "activities/groupcompeteflow.h"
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
class TGroupOperate;
class TGroupStudentWindow;

// "分组竞赛": the small window in which the class's teams compete in task and buzzer contests on
// their answer cards. It shows what its GroupCompeteFlow runs: one button per team, the contest
// buttons and clock, the judgement card under a team button and the member windows. Closing only
// hides the window until the platform has taken the last points; a refused upload brings it back.
class TGroupCompete : public QWidget
{
    Q_OBJECT
public:
    explicit TGroupCompete(const FeatureServices &services, QWidget *parent);

    // The contest clock ticks every 1000 ms; tests may make it faster.
    void setClockInterval(int ms);

    // What tests and the panel may read.
    const GroupCompeteFlow &flow() const { return mFlow; }
    GroupCompeteFlow &flow() { return mFlow; }
    const GroupCompeteScoring &scoring() const { return mFlow.scoring(); }
    QList<QPushButton *> teamButtons() const { return mTeamButtons; }
    QPushButton *taskButton() const { return mTaskButton; }
    QPushButton *buzzerButton() const { return mBuzzerButton; }
    QString clockText() const;
    bool running() const { return mFlow.running(); }
    int taskStatus() const { return mFlow.taskStatus(); }
    int totalSeconds() const { return mFlow.totalSeconds(); }
    int currentTeamIndex() const { return mCurrentTeamIndex; }
    // The judgement card last opened and the member window last opened (null once gone).
    TGroupOperate *operatePopup() const;
    // Closed by the teacher and waiting for the platform to take the last points.
    bool closing() const { return mFlow.closing(); }

Q_SIGNALS:
    void close_group_student_window();

public Q_SLOTS:
    void onCloseClicked();
    void qtimeslot();
    void handleButton();
    void onBtnTaskClick();
    void onBtnResponseClick();
    void handleSignalWrong();
    void handleSignalRight();
    void handleSignalDiss();
    void handleSignalPraise();

protected:
    // Every close, the panel's included, ends the contest and sends the points first.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    QPushButton *createGroupBtn(const QString &name, int index);
    void setTeamButtonStyle(QPushButton *button, const char *style);
    void showTeams();
    // Starts a contest of the kind; false, with the refusal shown and nothing changed, when the
    // station did not start it.
    bool startContest(GroupCompeteScoring::Kind kind);
    void showContestEnded(GroupCompeteScoring::Kind kind, const QList<Student> &firsts);
    void openStudentWindow(const QList<Student> &students, int mode);
    void finishClose();

    FeatureServices mServices;
    GroupCompeteFlow mFlow;
    QPushButton *mTaskButton = nullptr;
    QPushButton *mBuzzerButton = nullptr;
    QLabel *mClockLabel = nullptr;
    QGridLayout *mTeamGrid = nullptr;
    int mCurrentTeamIndex = -1;
    QList<QPushButton *> mTeamButtons;
    // Set once the window may really go.
    bool mMayClose = false;

    QPointer<TGroupOperate> mOperate;
    QPointer<TGroupStudentWindow> mStudentWindow;
};
