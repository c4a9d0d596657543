#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "cloud/team.h"
#include "foundation/shadowwindow.h"
#include "foundation/student.h"
#include "roster/awardrequest.h"
#include "roster/rostersidefeatures.h"
#include "roster/rosterviews.h"
#include "shell/featureservices.h"

#include <QEasingCurve>
#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class GroupSelector;
class ProgressDialog;
class QLabel;
class CelebrationWidget;
class RoundBottomBar;
class RosterRefreshFlow;
class RoundTitleBar;
class SoundEffect;
class RosterCelebration;
class RosterPetPage;
class StudentSelector;
class TeamSelector;

// The class roster, in one of two modes fixed at construction.
//
// Mode 0, the badge roster: the teacher panel's badge feature opens it once and keeps it. The
// teacher picks students on the grid and awards them badges from the bottom bar. The window
// minimises into the panel's floating badge button (and grows out of it again), is only hidden
// when closed, and deletes itself when the teacher logs out.
//
// Mode 1, the student picker: the election window opens it with its current candidates
// selected; the teacher picks up to six and confirms, and the window hands back the students in
// the order they were picked and deletes itself. Cancelling or closing hands back nothing.
//
// The title bar, the grid, a line and the bottom bar sit on the shadow window's panel; the window
// finds the bars again by their object names, "title_bar" and "bottom_bar".
//
// Beside the student grid, mode 0 has the team tiles, the seat chart and, made on first use, the
// pet page; the bottom bar switches between them and its selection buttons reach whichever of
// them is on screen (RosterViews). It also opens the side features: leaderboards, roll call, shake
// pick, the quota, the score help, the award history and the seat-chart wizard (RosterSideFeatures).
//
// Awarding (mode 0): a view hands its selection to one of the onWillBadge slots, which open the
// badge picker over the panel; the picker's choice comes back to onBadgeSelected, which sends the
// award. Only once the platform has accepted it do the badges fly, and, for praise, the class
// sees the celebration, hears the chime and the award spoken; a refused award shows only its
// failure. "撤销上次" then takes the last accepted award back one badge at a time.
class StudentMainWindow : public ShadowWindow
{
    Q_OBJECT
public:
    // `title` is shown in mode 1 only. `students` start selected (mode 0 callers pass none).
    // `floatButton` is the panel's floating badge button, hidden while the roster is up and the
    // end of the minimise animation; mode 1 callers pass null. It is not owned. The roster and
    // what it opens work with `services`.
    StudentMainWindow(const FeatureServices &services, int mode, const QString &title,
                      const QList<Student> &students, QWidget *floatButton, QWidget *parent = nullptr);
    ~StudentMainWindow() override;

    int mode() const { return mMode; }
    // What the roster works with, handed on to the windows it opens.
    const FeatureServices &services() const { return mServices; }
    StudentSelector *studentSelector() const { return mStudentSelector; }
    // Mode 0 only (null in mode 1).
    GroupSelector *groupSelector() const { return mGroupSelector; }
    TeamSelector *teamSelector() const { return mTeamSelector; }
    // Null until the pet page was first shown.
    RosterPetPage *petPage() const { return mViews->petPage(); }
    // The open leaderboard, if any.
    QWidget *topList() const { return mSide->topList(); }
    RoundTitleBar *titleBar() const;
    RoundBottomBar *bottomBar() const;
    // Where the panel puts the roster: centred, scaledInt(50) above the bottom of the usable
    // screen.
    QPoint homePosition() const;
    // Whether the award results reach this window (while it is shown).
    bool receivesAwardResults() const { return mAward && mAward->flow().listening(); }
    // Mode 0: the award flow, what is pending and what undo takes back.
    const AwardFlow &award() const { return mAward->flow(); }
    // The celebration window, once one has been shown.
    CelebrationWidget *celebrateLabel() const;
    // Shows the celebration in the middle of the screen.
    void playCelebration();

Q_SIGNALS:
    // Asks an open leaderboard to close.
    void close_top_list();
    // Mode 1: the chosen students, in the order they were picked.
    void students_selected(QList<Student> students);

public Q_SLOTS:
    void onMaxiClicked();
    void onUndo();
    void onMultiSelectMode(int type, bool enabled) { mViews->onMultiSelectMode(type, enabled); }
    void onSelectAll(int type, bool selected) { mViews->onSelectAll(type, selected); }
    void onBadgeIssue(int type) { mViews->onBadgeIssue(type); }
    void onWillBadgeToStudents(QList<int> students);
    // One team; `students` are its selected members.
    void onWillBadgeToStudents(Team team, QList<int> students, bool is_all_selected);
    void onWillBadgeToTeams(QList<Team> teams);
    void onBadgeSelected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount);
    void onCelebrateFrameChanged(int frameNumber);
    void onBadgeIssueResult(AwardFlow::Outcome outcome, int code, const QString &msg,
                            const QString &sentence);
    void onUndoLatestBadgeIssueResult(int code, const QString &msg, int left);
    void onMiniClicked();
    void onMaximumClicked();
    void onCloseClicked();
    void onLogout();
    void onStudentSelected();
    // Sends the class's badge counts, team points and badge quota requests (the refresh flow
    // passes their answers to the views).
    void updateBadgeData();
    // Reloads the photo of the first tile showing the picture at this address.
    void updateStudentImage(QString url);

    // The views and side features (RosterViews, RosterSideFeatures).
    void onTypeSwitched(int type) { mViews->onTypeSwitched(type); }
    void onViewTypeSwitched(int viewType) { mViews->onViewTypeSwitched(viewType); }
    void showTopList(int type) { mSide->showTopList(type); }
    void onTopListClosed() { mSide->onTopListClosed(); }
    void onRandom(int type) { mSide->onRandom(type); }
    void onShakeClicked() { mSide->onShakeClicked(); }
    void onHelpClicked() { mSide->onHelpClicked(); }
    void onViewLimitClicked() { mSide->onViewLimitClicked(); }
    void onBadgeDetailClicked() { mSide->onBadgeDetailClicked(); }
    void onBadgeDetailBack(bool modified) { mSide->onBadgeDetailBack(modified); }
    void onModifySeatClicked() { mSide->onModifySeatClicked(); }
    // The pet page holds the celebration up while its level-up overlay is open.
    void onWaitHideCelebrate(bool wait);

private:
    void connectAwardResults();
    void disconnectAwardResults();
    // The panel's size when not maximised: the design's 1360 × 800, no larger than the usable
    // screen leaves (at 1366 x 768 and at 150 % the window is shorter and its views scroll).
    QSize homePanelSize() const;
    // Puts the bars, the grid and the line at their places in a panel of w × h pixels: the
    // home size or the usable screen.
    void layoutPanel(int w, int h, bool maximised);
    // The panel at its home size (not moved), or filling the usable screen area.
    void layOutAtHomeSize();
    void fillUsableArea();
    // A picture of the window in a window of its own, flown from `from` to `to`; `landed` runs
    // when it arrives (not if this window is gone by then).
    void flyPicture(const QRect &from, const QRect &to, QEasingCurve::Type curve,
                    std::function<void()> landed);

    // The progress dialog over an undo request.
    void showUndoProgress();
    void playBadgeIssueAnimation(const Badge &badge, QPoint ptSrc);

    FeatureServices mServices;
    StudentSelector *mStudentSelector = nullptr;
    GroupSelector *mGroupSelector = nullptr;
    TeamSelector *mTeamSelector = nullptr;
    // Asks for the roster's counts and points and tells the views of their answers.
    RosterRefreshFlow *mRefresh = nullptr;
    // Children of the window.
    RosterViews *mViews = nullptr;
    RosterSideFeatures *mSide = nullptr;
    // Guarded: the button is the panel's and deletes itself when closed.
    QPointer<QWidget> mFloatButton;
    int mMode = 0;
    QString mTitle;

    // Whom the picker was opened for: kind 0 students, 2 teams.
    QList<int> mTargetSids;
    QList<Team> mTargetTeams;
    int mTargetKind = 0;
    // Mode 0 only (null in mode 1); a child of the window.
    std::unique_ptr<AwardRequest> mAward;
    SoundEffect *mBadgeSound = nullptr;
    // What the class sees and hears of the pending award once the platform has accepted it.
    struct AwardShow
    {
        Badge badge;
        QPoint from;
        int targetKind = 0;
        bool celebrate = false;
        bool chime = false;
    };
    AwardShow mAwardShow;
    void showAcceptedAward();
    // The praise award's celebration, in a window of its own.
    RosterCelebration *mCelebration = nullptr;
    QPointer<ProgressDialog> mUndoDialog;
};
