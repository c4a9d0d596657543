/*
 * Decides which of the roster's views is on screen and keeps the title bar and the bottom bar in
 * step with it. A switch from the bottom bar shows one view and hides the others one by one, so a
 * view added later has to be hidden in each branch. No current view is stored: the selection
 * relays find their target from the type they are given and from what is visible. The pet page is
 * made on first use and kept between visits.
 */
#include "roster/rosterviews.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatgroup.h"
#include "foundation/classcontext.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "roster/groupselector.h"
#include "roster/rosterpetpage.h"
#include "roster/rosterrewards.h"
#include "roster/rosterseatwizard.h"
#include "roster/roundbottombar.h"
#include "roster/studentmainwindow.h"
#include "roster/studentselector.h"
#include "roster/teamselector.h"
#include "shell/featureregistry.h"

#include <QDebug>

RosterViews::RosterViews(StudentMainWindow &roster, StudentSelector *students, GroupSelector *groups,
                         TeamSelector *seats)
    : QObject(&roster), mRoster(roster), mStudentSelector(students), mGroupSelector(groups),
      mTeamSelector(seats)
{
}

QString RosterViews::studentsLabel() const
{
    return QStringLiteral("%1 (%2名学生)")
        .arg(mRoster.services().classContext.className)
        .arg(mRoster.services().studentData.students.size());
}

QString RosterViews::teamsLabel(int teamCount) const
{
    return QStringLiteral("%1 (%2个小组)")
        .arg(mRoster.services().classContext.groupTypeName())
        .arg(teamCount);
}

// Needs both team selectors, so it is for mode 0. It must run once: a second call would double the
// connections, and with them each pick.
void RosterViews::connectViews()
{
    RoundBottomBar *bar = mRoster.bottomBar();
    connect(bar, &RoundBottomBar::view_limit_clicked, &mRoster, &StudentMainWindow::onViewLimitClicked);
    connect(bar, &RoundBottomBar::badge_detail_clicked, &mRoster, &StudentMainWindow::onBadgeDetailClicked);
    connect(bar, &RoundBottomBar::random_clicked, &mRoster, &StudentMainWindow::onRandom);
    connect(bar, &RoundBottomBar::type_switched, this, &RosterViews::onTypeSwitched);
    connect(bar, &RoundBottomBar::view_type_switched, this, &RosterViews::onViewTypeSwitched);
    connect(bar, &RoundBottomBar::top_list_clicked, &mRoster, &StudentMainWindow::showTopList);
    connect(bar, &RoundBottomBar::modify_seat_clicked, &mRoster, &StudentMainWindow::onModifySeatClicked);

    connect(mGroupSelector, &GroupSelector::select_count_changed, bar, &RoundBottomBar::updateSelectedCount);
    connect(mGroupSelector, &GroupSelector::all_selected, bar, &RoundBottomBar::updateAllSelected);
    connect(mTeamSelector, &TeamSelector::select_count_changed, bar, &RoundBottomBar::updateSelectedCount);
    connect(mTeamSelector, &TeamSelector::all_selected, bar, &RoundBottomBar::updateAllSelected);

    connect(mStudentSelector, &StudentSelector::shake_clicked, &mRoster, &StudentMainWindow::onShakeClicked);

    using TeamPick = void (StudentMainWindow::*)(Team, QList<int>, bool);
    using StudentPick = void (StudentMainWindow::*)(QList<int>);
    // The roster's slot is overloaded, and so is the seat chart's students_selected signal below.
    // The casts and qOverload choose one of them, as a bare member pointer would be ambiguous and
    // not compile.
    connect(mGroupSelector, &GroupSelector::students_selected, &mRoster,
            static_cast<TeamPick>(&StudentMainWindow::onWillBadgeToStudents));
    connect(mGroupSelector, &GroupSelector::teams_selected, &mRoster, &StudentMainWindow::onWillBadgeToTeams);
    connect(mTeamSelector, qOverload<Team, QList<int>, bool>(&TeamSelector::students_selected), &mRoster,
            static_cast<TeamPick>(&StudentMainWindow::onWillBadgeToStudents));
    connect(mTeamSelector, &TeamSelector::teams_selected, &mRoster, &StudentMainWindow::onWillBadgeToTeams);
    connect(mTeamSelector, qOverload<QList<int>>(&TeamSelector::students_selected), &mRoster,
            static_cast<StudentPick>(&StudentMainWindow::onWillBadgeToStudents));
}

RosterPetPage *RosterViews::petPage() const
{
    // mPetView is a plain pointer and does not turn null when the page is deleted, so the guarded
    // widget pointer answers for both. After such a deletion ensurePetPage makes a new page.
    return mPetWidget ? mPetView : nullptr;
}

bool RosterViews::petPageVisible() const
{
    // isVisibleTo asks whether the page would show if the panel did, so the answer stays right
    // while the roster itself is hidden, for example behind the award history. isVisible would be
    // false then.
    return mPetWidget && mPetWidget->isVisibleTo(mRoster.panel());
}

bool RosterViews::ensurePetPage()
{
    if (petPage())
        return true;
    auto *rewards = featureInterface<RosterRewards>();
    if (!rewards) {
        qWarning() << "StudentMainWindow: no pet page to show";
        return false;
    }
    mPetView = rewards->createPetPage(&mRoster, mRoster.panel());
    mPetWidget = mPetView ? mPetView->pageWidget() : nullptr;
    // A page without a widget counts as a failure. Both pointers end up null, so the next switch
    // to the pets tries again.
    if (!mPetWidget) {
        mPetView = nullptr;
        qWarning() << "StudentMainWindow: the pet page could not be made";
        return false;
    }
    mPetWidget->setObjectName(QStringLiteral("petView"));
    // The page starts under the title and leaves a strip free at the bottom. At a scale of 1, a
    // panel 800 high gives a page from 50 to 710, with 90 left below it.
    const int titleHeight = scaledInt(50);
    mPetWidget->setGeometry(0, titleHeight, mRoster.panel()->width(),
                            mRoster.panel()->height() - scaledInt(140));
    return true;
}

// ---- Switching views ---------------------------------------------------------------------------

void RosterViews::onTypeSwitched(int type)
{
    qInfo().noquote() << "StudentMainWindow::onTypeSwitched " + QString::number(type);
    Q_EMIT mRoster.close_top_list();
    if (mPetWidget)
        mPetWidget->hide();
    // The left title stays as it is: leaving the pets for the teams keeps it hidden.
    if (type != 0) {
        // This counts the stored teams, while showSeatChart counts the blocks of the chart, so the
        // two labels can differ for one class.
        mRoster.titleBar()->setCenterText(
            teamsLabel(mRoster.services().platform.classes()->current_team_data().size()));
        mStudentSelector->hide();
        mGroupSelector->show();
        mTeamSelector->hide();
    } else {
        mRoster.titleBar()->setCenterText(studentsLabel());
        mStudentSelector->show();
        mGroupSelector->hide();
        mTeamSelector->hide();
    }
}

// 0 is the student grid and 2 the pet page; any other value falls through to the seat chart.
void RosterViews::onViewTypeSwitched(int viewType)
{
    qInfo().noquote() << "StudentMainWindow::onViewTypeSwitched " + QString::number(viewType);
    RoundTitleBar *bar = mRoster.titleBar();
    if (viewType == 0) {
        bar->setCenterText(studentsLabel());
        // The pet page hides the left title, so it has to be turned on again on the way back.
        bar->setTitleVisible(true);
        mStudentSelector->show();
        mGroupSelector->hide();
        mTeamSelector->hide();
        if (mPetWidget)
            mPetWidget->hide();
        return;
    }
    if (viewType == 2) {
        Q_EMIT mRoster.close_top_list();
        // Without a page the grid the teacher was on stays, rather than an empty panel.
        if (!ensurePetPage())
            return;
        bar->setCenterText(QStringLiteral("萌宠乐园"));
        bar->setTitleVisible(false);
        mPetWidget->show();
        // Refreshed on each switch to the pets, not just when the page is made, since the page is
        // kept and its data may have changed in between.
        mPetView->refreshPetData();
        mStudentSelector->hide();
        mGroupSelector->hide();
        mTeamSelector->hide();
        return;
    }
    showSeatChart();
}

// Shows the chart of the current class and group type. An empty chart is still shown, with a text
// that depends on whether this teacher may set one up; those who may are offered the wizard first.
void RosterViews::showSeatChart()
{
    const FeatureServices &services = mRoster.services();
    const QString classId = services.classContext.classId;
    const int teamType = services.classContext.groupType();
    ClassDataApi *classDataApi = services.platform.classes();
    const bool teamsStored = !classDataApi->team_data(classId, teamType).isEmpty();
    // The blocks stay the client's; the view copies them.
    const QList<SeatGroup *> chart = classDataApi->team_seat_data(classId, teamType);

    RoundTitleBar *title = mRoster.titleBar();
    title->setCenterText(teamsLabel(chart.size()));
    title->setTitleVisible(true);
    const bool lockedPublic =
        teamType == ClassContext::PublicGroup && !classDataApi->is_head_teacher(classId);
    // The button goes when the teacher may not change the public chart, and below also when there
    // is no chart to change. If both hold, the second call changes nothing. The bar applies its
    // own state before it signals a switch, so hiding the button here comes last and holds.
    if (lockedPublic)
        mRoster.bottomBar()->hideModifySeat();
    if (chart.isEmpty()) {
        mRoster.bottomBar()->hideModifySeat();
        if (lockedPublic) {
            mTeamSelector->setEmptyText(QStringLiteral("公共小组未配置座次表，请联系班主任配置"));
        } else {
            mTeamSelector->setEmptyText(QStringLiteral("未配置座次表"));
            RosterSeatWizard::offer(&mRoster, services, classId, teamType, teamsStored);
        }
    }
    // The answer may have taken a while: the stored chart is read again rather than kept.
    mTeamSelector->setTeamSeatList(classDataApi->team_seat_data(classId, teamType));
    mTeamSelector->show();
    mStudentSelector->hide();
    mGroupSelector->hide();
    if (mPetWidget)
        mPetWidget->hide();
}

// ---- Selection relays --------------------------------------------------------------------------

void RosterViews::onMultiSelectMode(int type, bool enabled)
{
    // The order of the tests picks the view: a type other than 0 means the team tiles, then come
    // the grid, the pets and the seat chart. Without a seat chart, as in mode 1, the grid is taken
    // even when it is not visible, so the last branch never meets a null pointer.
    if (type != 0 && mGroupSelector) {
        mGroupSelector->setMultiSelectMode(enabled);
    } else if (mStudentSelector->isVisibleTo(mRoster.panel()) || !mTeamSelector) {
        mStudentSelector->setMultiSelectMode(enabled);
        mStudentSelector->clearSelection();
    } else if (petPageVisible()) {
        mPetView->setMultiSelectMode(enabled);
        mPetView->clearSelection();
    } else {
        mTeamSelector->setMultiSelectMode(enabled);
    }
    // Entering or leaving the mode puts the count back to 0, which also disables the issue button
    // until something is picked.
    mRoster.bottomBar()->updateSelectedCount(0);
}

// The tests must stay the same as in onMultiSelectMode and onBadgeIssue, or a button would act on
// another view than the one being selected in. With type 0 and the pets on screen, the grid is
// hidden and the seat chart exists, so the third test decides.
void RosterViews::onSelectAll(int type, bool selected)
{
    if (type != 0 && mGroupSelector)
        mGroupSelector->selectAll(selected);
    else if (mStudentSelector->isVisibleTo(mRoster.panel()) || !mTeamSelector)
        mStudentSelector->selectAll(selected);
    else if (petPageVisible())
        mPetView->selectAll(selected);
    else
        mTeamSelector->selectAll(selected);
}

// Nothing is returned from here: the view sends out its own selection. For the team tiles and the
// seat chart, connectViews has joined their pick signals to the roster.
void RosterViews::onBadgeIssue(int type)
{
    if (type != 0 && mGroupSelector)
        mGroupSelector->emitSelectedTeams();
    else if (mStudentSelector->isVisibleTo(mRoster.panel()) || !mTeamSelector)
        mStudentSelector->emitSelectedStudents();
    else if (petPageVisible())
        mPetView->emitSelectedStudents();
    else
        mTeamSelector->emitSelectedStudents();
}
