#pragma once

#include "foundation/shadowwindow.h"
#include "shell/featureservices.h"

#include <QList>
#include <QPointer>
#include <QString>

class OpStepTipWidget;
class ProgressDialog;
class SeatManagerFlow;
class QLabel;
class QPushButton;
class QStackedLayout;
class TeacherSeat;
class TeamCountSelectPage;
class TeamEditPage;
class TeamMemberCountSelectPage;
class TeamMemberSelectPage;
class TeamSeatEditPage;
struct SeatGroup;

// The five-step wizard in which the teacher builds a class's teams of one team type and their
// seat chart: team count, desk layout of one team, the desks' arrangement, the members team by
// team, and the whole chart. Submitting hands the chart to a SeatManagerFlow, which stores the
// teams on the platform one by one, reads the team list back, keeps the chart in the local seat
// file and uploads it; the window shows its progress and outcome. The window owns every block of
// its working teams and deletes itself when closed.
class SeatManagerWindow : public ShadowWindow
{
    Q_OBJECT
public:
    // 0 new teams, 1 start from the stored teams, 2 start from the stored seat chart.
    enum Operation { New = 0, Import = 1, Modify = 2 };

    SeatManagerWindow(const FeatureServices &services, QWidget *parent = nullptr);
    ~SeatManagerWindow() override;

    void init(int operation, const QString &classGroupId, int teamType);

    int currentStep() const { return mStep; }
    int operation() const { return mOperation; }
    int teamCount() const { return mTeamCount; }
    int currentTeamIndex() const { return mCurrentTeamIndex; }
    const QList<SeatGroup *> &workingTeams() const { return mWorkingTeams; }
    ProgressDialog *progressDialog() const;

    TeamCountSelectPage *teamCountPage() const { return mTeamCountPage; }
    TeamMemberCountSelectPage *memberCountPage() const { return mMemberCountPage; }
    TeamSeatEditPage *seatEditPage() const { return mSeatEditPage; }
    TeamMemberSelectPage *memberSelectPage() const { return mMemberSelectPage; }
    TeamEditPage *teamEditPage() const { return mTeamEditPage; }

public Q_SLOTS:
    void onBtnPreviousClicked();
    void onBtnNextClicked();
    void onBtnViewHelpClicked();
    void onLogout();
    void onPreviousTeamClicked();
    void onNextTeamClicked();
    void onClearTeamSelectedClicked();
    void onCloseClicked();

private:
    FeatureServices mServices;
    // Stores and uploads the chart; the window shows its progress and outcome.
    SeatManagerFlow *mFlow = nullptr;

    void buildUi();
    void setStep(int step);
    bool checkTeams();

    void nextFromTeamCount();
    void buildWorkingTeams();
    void submit();
    void onSubmitFailed(const QString &text, bool over);
    void onUploaded();
    void onSessionLost();
    void refillPage(int target);
    void refillMemberPage();
    void showTeamAt(int index);
    void updateTeamLabel();
    void showProgress();
    void closeProgress();
    // Frees the working teams after the member page has let go of them.
    void freeWorkingTeams();
    static void freeGroups(QList<SeatGroup *> &groups);

    QList<OpStepTipWidget *> mStepTips;
    QList<QLabel *> mStepLines;
    int mStep = -1;
    QStackedLayout *mPages = nullptr;
    QPushButton *mBtnPrevious = nullptr;
    QPushButton *mBtnNext = nullptr;
    TeacherSeat *mTeacherSeat = nullptr;
    QPushButton *mBtnHelp = nullptr;
    TeamCountSelectPage *mTeamCountPage = nullptr;
    TeamMemberCountSelectPage *mMemberCountPage = nullptr;
    TeamSeatEditPage *mSeatEditPage = nullptr;
    TeamMemberSelectPage *mMemberSelectPage = nullptr;
    TeamEditPage *mTeamEditPage = nullptr;
    int mOperation = New;
    QPointer<ProgressDialog> mProgress;
    int mCurrentTeamIndex = 0;
    QList<SeatGroup *> mWorkingTeams;
    int mTeamCount = 0;
    // A submission replaced the working teams the member page was showing.
    bool mSubmitted = false;
};
