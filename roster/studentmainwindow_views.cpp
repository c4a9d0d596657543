// The roster window's views beside the student grid (team tiles, seat chart, pet page), the
// routing of the bottom bar's selection buttons over them, and the side features the bar and the
// title bar open.
#include "roster/studentmainwindow.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatgroup.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "roster/groupselector.h"
#include "roster/rostercelebration.h"
#include "roster/rosteractivities.h"
#include "roster/rosterpetpage.h"
#include "roster/rosterrewards.h"
#include "roster/rosterseatwizard.h"
#include "roster/roundbottombar.h"
#include "roster/seatmanagerwindow.h"
#include "roster/studentselector.h"
#include "roster/teamselector.h"
#include "shell/featureregistry.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>

namespace {

// Where a maximised roster sits: its shadow just off the screen.
constexpr int kMaximisedOffset = -10;
// The leaderboard keeps this far from the right screen edge when it would run past it.
constexpr int kTopListEdgeGap = 10;

} // namespace

// Passing a null selector here would only make Qt log a warning and skip that connection, so the
// bar and the selectors have to exist before this runs. It is meant to run once: the connections
// are not unique ones, and a second call would make every slot fire twice per signal.
void StudentMainWindow::connectViews()
{
    RoundBottomBar *bar = bottomBar();
    connect(bar, &RoundBottomBar::view_limit_clicked, this, &StudentMainWindow::onViewLimitClicked);
    connect(bar, &RoundBottomBar::badge_detail_clicked, this, &StudentMainWindow::onBadgeDetailClicked);
    connect(bar, &RoundBottomBar::random_clicked, this, &StudentMainWindow::onRandom);
    connect(bar, &RoundBottomBar::type_switched, this, &StudentMainWindow::onTypeSwitched);
    connect(bar, &RoundBottomBar::view_type_switched, this, &StudentMainWindow::onViewTypeSwitched);
    connect(bar, &RoundBottomBar::top_list_clicked, this, &StudentMainWindow::showTopList);
    connect(bar, &RoundBottomBar::modify_seat_clicked, this, &StudentMainWindow::onModifySeatClicked);

    // Both team views report into the same two slots of the bar, which therefore shows whatever
    // the last emitter sent. onMultiSelectMode sets the count back to 0 itself when the mode
    // changes.
    connect(mGroupSelector, &GroupSelector::select_count_changed, bar, &RoundBottomBar::updateSelectedCount);
    connect(mGroupSelector, &GroupSelector::all_selected, bar, &RoundBottomBar::updateAllSelected);
    connect(mTeamSelector, &TeamSelector::select_count_changed, bar, &RoundBottomBar::updateSelectedCount);
    connect(mTeamSelector, &TeamSelector::all_selected, bar, &RoundBottomBar::updateAllSelected);

    connect(mStudentSelector, &StudentSelector::shake_clicked, this, &StudentMainWindow::onShakeClicked);

    using TeamPick = void (StudentMainWindow::*)(Team, QList<int>, bool);
    using StudentPick = void (StudentMainWindow::*)(QList<int>);
    // onWillBadgeToStudents is overloaded, so its address alone is ambiguous to connect; the casts
    // choose the team form or the plain list form. TeamSelector::students_selected has the same
    // two shapes and needs qOverload on the sender's side, and each shape must be paired with the
    // slot form of the same arguments.
    connect(mGroupSelector, &GroupSelector::students_selected, this,
            static_cast<TeamPick>(&StudentMainWindow::onWillBadgeToStudents));
    connect(mGroupSelector, &GroupSelector::teams_selected, this, &StudentMainWindow::onWillBadgeToTeams);
    connect(mTeamSelector, qOverload<Team, QList<int>, bool>(&TeamSelector::students_selected), this,
            static_cast<TeamPick>(&StudentMainWindow::onWillBadgeToStudents));
    connect(mTeamSelector, &TeamSelector::teams_selected, this, &StudentMainWindow::onWillBadgeToTeams);
    connect(mTeamSelector, qOverload<QList<int>>(&TeamSelector::students_selected), this,
            static_cast<StudentPick>(&StudentMainWindow::onWillBadgeToStudents));
}

// The widget pointer decides: the view interface is handed out only while mPetWidget is set, so
// callers never get a view that has no page behind it.
RosterPetPage *StudentMainWindow::petPage() const
{
    return mPetWidget ? mPetView : nullptr;
}

// isVisibleTo asks whether the page would show if the panel did. The answer therefore stays right
// while the whole roster is hidden, for instance behind the award history.
bool StudentMainWindow::petPageVisible() const
{
    return mPetWidget && mPetWidget->isVisibleTo(mPanel);
}

// The page is made on first use and kept; later calls return true at once. A failed attempt leaves
// both pet fields null, so the next switch to the pets tries again.
bool StudentMainWindow::ensurePetPage()
{
    if (petPage())
        return true;
    auto *rewards = featureInterface<RosterRewards>();
    if (!rewards) {
        qWarning() << "StudentMainWindow: no pet page to show";
        return false;
    }
    mPetView = rewards->createPetPage(this, mPanel);
    mPetWidget = mPetView ? mPetView->pageWidget() : nullptr;
    // A view without a widget counts as a failure. Clearing mPetView here keeps the two fields in
    // step, which petPage and petPageVisible rely on when they test only the widget.
    if (!mPetWidget) {
        mPetView = nullptr;
        qWarning() << "StudentMainWindow: the pet page could not be made";
        return false;
    }
    mPetWidget->setObjectName(QStringLiteral("petView"));
    // The page starts 50 units down and is 140 units shorter than the panel, which leaves 90 units
    // free below it. At a scale of 1 a panel 800 high gives a page from 50 to 710. The geometry is
    // set only here, from the panel's size at creation.
    const int titleHeight = scaledInt(50);
    mPetWidget->setGeometry(0, titleHeight, mPanel->width(), mPanel->height() - scaledInt(140));
    return true;
}

// ---- Switching views ---------------------------------------------------------------------------

void StudentMainWindow::onTypeSwitched(int type)
{
    // Type 0 means single students and any other value means teams; the bar's other handlers test
    // type in the same way. The centre title is rewritten along with the view because it carries
    // the count of what is shown.
    qInfo().noquote() << "StudentMainWindow::onTypeSwitched " + QString::number(type);
    // showTopList connects the open board's close to this signal, so switching between students
    // and teams takes the leaderboard down with it.
    Q_EMIT close_top_list();
    if (mPetWidget)
        mPetWidget->hide();
    // The left title stays as it is: leaving the pets for the teams keeps it hidden.
    if (type != 0) {
        titleBar()->setCenterText(teamsLabel(mServices.platform.classes()->current_team_data().size()));
        mStudentSelector->hide();
        mGroupSelector->show();
        mTeamSelector->hide();
    } else {
        titleBar()->setCenterText(studentsLabel());
        mStudentSelector->show();
        mGroupSelector->hide();
        mTeamSelector->hide();
    }
}

// View type 0 is the student grid, 2 the pet page, and any other value falls through to the seat
// chart. Each branch has to hide the views it does not show, since they all share the panel and
// nothing else switches them exclusively.
void StudentMainWindow::onViewTypeSwitched(int viewType)
{
    qInfo().noquote() << "StudentMainWindow::onViewTypeSwitched " + QString::number(viewType);
    RoundTitleBar *bar = titleBar();
    if (viewType == 0) {
        bar->setCenterText(studentsLabel());
        bar->setTitleVisible(true);
        mStudentSelector->show();
        mGroupSelector->hide();
        mTeamSelector->hide();
        if (mPetWidget)
            mPetWidget->hide();
        return;
    }
    if (viewType == 2) {
        // Of the three branches only this one closes the leaderboard, and it does so before
        // knowing whether the pet page can be made.
        Q_EMIT close_top_list();
        // Without a page the grid the teacher was on stays, rather than an empty panel.
        if (!ensurePetPage())
            return;
        // Title and views change only after ensurePetPage has succeeded, so a failed switch leaves
        // the old title over the old view.
        bar->setCenterText(QStringLiteral("萌宠乐园"));
        bar->setTitleVisible(false);
        mPetWidget->show();
        // The page outlives a visit, so its data is asked for again each time it is shown, not
        // just when it is created.
        mPetView->refreshPetData();
        mStudentSelector->hide();
        mGroupSelector->hide();
        mTeamSelector->hide();
        return;
    }
    showSeatChart();
}

// Shows the stored seating of the current grouping. Without one it sets a text for the empty view
// and, where the teacher may arrange seats, offers the wizard before the views are switched.
void StudentMainWindow::showSeatChart()
{
    const QString classId = mServices.classContext.classId;
    const int teamType = mServices.classContext.groupType();
    ClassDataApi *classDataApi = mServices.platform.classes();
    // Teams can be stored without any seating. This flag is only passed on to the wizard, and it
    // is read before the wizard is offered.
    const bool teamsStored = !classDataApi->team_data(classId, teamType).isEmpty();
    // The blocks stay the client's; the view copies them.
    const QList<SeatGroup *> chart = classDataApi->team_seat_data(classId, teamType);

    RoundTitleBar *title = titleBar();
    title->setCenterText(teamsLabel(chart.size()));
    title->setTitleVisible(true);
    // A public grouping may be arranged by the class's head teacher alone. The short circuit means
    // the head teacher question is asked only for public groupings; for other groupings the modify
    // button is left as it is unless the chart is empty.
    const bool lockedPublic =
        teamType == ClassContext::PublicGroup && !classDataApi->is_head_teacher(classId);
    if (lockedPublic)
        bottomBar()->hideModifySeat();
    if (chart.isEmpty()) {
        // With no chart there is nothing to modify, so the button goes for everyone, head teacher
        // included.
        bottomBar()->hideModifySeat();
        if (lockedPublic) {
            mTeamSelector->setEmptyText(QStringLiteral("公共小组未配置座次表，请联系班主任配置"));
        } else {
            mTeamSelector->setEmptyText(QStringLiteral("未配置座次表"));
            RosterSeatWizard::offer(this, mServices, classId, teamType, teamsStored);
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

void StudentMainWindow::onMultiSelectMode(int type, bool enabled)
{
    // The first match wins: team tiles for a non-zero type, then the student grid if it is
    // showing, then the pet page, and the seat chart last. A missing team view also sends the call
    // to the student grid. onSelectAll and onBadgeIssue repeat this order, and the three must
    // change together, or the bar would switch the mode on one view and award from another.
    if (type != 0 && mGroupSelector) {
        mGroupSelector->setMultiSelectMode(enabled);
    } else if (mStudentSelector->isVisibleTo(mPanel) || !mTeamSelector) {
        mStudentSelector->setMultiSelectMode(enabled);
        mStudentSelector->clearSelection();
    } else if (petPageVisible()) {
        mPetView->setMultiSelectMode(enabled);
        mPetView->clearSelection();
    } else {
        mTeamSelector->setMultiSelectMode(enabled);
    }
    // The bar is set to 0 directly, so the count starts afresh whichever branch ran and whether or
    // not that view reports a change.
    bottomBar()->updateSelectedCount(0);
}

void StudentMainWindow::onSelectAll(int type, bool selected)
{
    // The flag is passed on unchanged, so one button both selects and clears. Only the view in
    // charge is touched; the hidden ones keep what they had.
    if (type != 0 && mGroupSelector)
        mGroupSelector->selectAll(selected);
    else if (mStudentSelector->isVisibleTo(mPanel) || !mTeamSelector)
        mStudentSelector->selectAll(selected);
    else if (petPageVisible())
        mPetView->selectAll(selected);
    else
        mTeamSelector->selectAll(selected);
}

void StudentMainWindow::onBadgeIssue(int type)
{
    // Nothing is awarded here. The view in charge is told to emit its selection, and for the two
    // team views that signal comes back through connectViews to onWillBadgeToStudents or
    // onWillBadgeToTeams.
    if (type != 0 && mGroupSelector)
        mGroupSelector->emitSelectedTeams();
    else if (mStudentSelector->isVisibleTo(mPanel) || !mTeamSelector)
        mStudentSelector->emitSelectedStudents();
    else if (petPageVisible())
        mPetView->emitSelectedStudents();
    else
        mTeamSelector->emitSelectedStudents();
}

// ---- Side features -----------------------------------------------------------------------------

void StudentMainWindow::showTopList(int type)
{
    qInfo().noquote() << "StudentMainWindow::showTopList " + QString::number(type);
    // The earlier board is told to close before a new one is opened and before geometry() is read
    // below, so any move back home made during that closing is already counted in the placement.
    Q_EMIT close_top_list();
    auto *activities = featureInterface<RosterActivities>();
    if (!activities) {
        qWarning() << "StudentMainWindow: no leaderboard to open";
        return;
    }
    // The board may outlive this window. The guarded pointer turns null when the window is
    // destroyed, and the callback then does nothing.
    QPointer<StudentMainWindow> self(this);
    QWidget *board = activities->openTopList(mServices, type, height() - 20, [self] {
        if (self)
            self->onTopListClosed();
    });
    if (!board)
        return;
    // The board is tied to the window by signals: it closes when a switch asks for it and when the
    // roster is destroyed. Both connections vanish with the board, so old boards leave nothing
    // behind on this side.
    connect(this, &StudentMainWindow::close_top_list, board, &QWidget::close);
    connect(this, &QObject::destroyed, board, &QWidget::close);
    mTopList = board;

    const QRect own = geometry();
    int x = own.x() + own.width();
    const QRect area = ScreenPlacement::usableArea();
    const int screenRight = area.x() + area.width();
    // The board sits flush against the window's right edge. When it would run over, both shift
    // left together: on a screen 1920 wide, a window at 400 and 1300 wide with a board of 400
    // would reach 2100, so the board goes to 1920 - 400 - 10 = 1510 and the window to 1510 - 1300
    // = 210. A board that fits exactly moves nothing.
    if (screenRight < x + board->width()) {
        x = screenRight - board->width() - kTopListEdgeGap;
        move(x - width(), y());
    }
    board->move(x, geometry().top());
    board->show();
}

// Undoes the shift showTopList may have made. The window goes to its fixed place, maximised or
// home, and not to where it stood before, so a position the teacher had dragged it to is not
// restored.
void StudentMainWindow::onTopListClosed()
{
    qInfo() << "StudentMainWindow::onTopListClosed";
    if (titleBar()->isMaximum())
        move(kMaximisedOffset, kMaximisedOffset);
    else
        move(homePosition());
}

void StudentMainWindow::onRandom(int type)
{
    qInfo().noquote() << "StudentMainWindow::onRandom " + QString::number(type);
    auto *activities = featureInterface<RosterActivities>();
    if (!activities) {
        qWarning() << "StudentMainWindow: no roll call to open";
        return;
    }
    // The two callbacks run when the roll call has its result, by which time the roster may be
    // gone; each checks the guarded pointer before touching a member.
    QPointer<StudentMainWindow> self(this);
    // The picked tiles become the grid's or the team view's selection first, so the flying
    // badges land on them.
    activities->openRollCall(
        mServices, type, mPanel,
        [self](QList<int> students) {
            if (!self)
                return;
            self->mStudentSelector->onWillBadgeToStudents(students);
            self->onWillBadgeToStudents(students);
        },
        [self](QList<Team> teams) {
            if (!self)
                return;
            if (self->mGroupSelector)
                self->mGroupSelector->onWillBadgeToTeams(teams);
            self->onWillBadgeToTeams(teams);
        });
}

void StudentMainWindow::onShakeClicked()
{
    qInfo() << "StudentMainWindow::onShakeClicked";
    // Shaking is picked up through the base station, so without a connected one the teacher gets a
    // notice and the pick is not opened.
    if (mServices.station.connectState() != BaseDevice::Connected) {
        AutoTimeoutMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("请先连接基站设备"),
                                           QMessageBox::Ok);
        return;
    }
    auto *activities = featureInterface<RosterActivities>();
    if (!activities) {
        qWarning() << "StudentMainWindow: no shake pick to open";
        return;
    }
    QPointer<StudentMainWindow> self(this);
    activities->openShakePick(mServices, mPanel, [self](QList<int> students) {
        if (!self)
            return;
        // The order matters: StudentSelector::playBadgeIssueAnimation takes its landing cards from
        // the current selection, so the picked students must be selected before the award starts.
        self->mStudentSelector->onWillBadgeToStudents(students);
        self->onWillBadgeToStudents(students);
    });
}

void StudentMainWindow::onHelpClicked()
{
    // One handler serves the grid and the pets; the flag tells the help which of the two is
    // showing at the moment of the click.
    if (auto *rewards = featureInterface<RosterRewards>())
        rewards->openScoreHelp(mServices, petPageVisible(), mPanel);
    else
        qWarning() << "StudentMainWindow: no score help to open";
}

void StudentMainWindow::onViewLimitClicked()
{
    if (auto *rewards = featureInterface<RosterRewards>())
        rewards->openBadgeLimit(mServices, mPanel);
    else
        qWarning() << "StudentMainWindow: no badge quota to open";
}

void StudentMainWindow::onBadgeDetailClicked()
{
    qInfo() << "StudentMainWindow::onBadgeDetailClicked";
    auto *rewards = featureInterface<RosterRewards>();
    if (!rewards) {
        qWarning() << "StudentMainWindow: no award history to open";
        return;
    }
    // The history takes the roster's place on screen: it gets the panel's size and the window's
    // position. If none could be made the roster simply stays, since hiding comes after the check.
    // onBadgeDetailBack shows the roster again.
    QWidget *history = rewards->openBadgeHistory(this, mPanel->width(), mPanel->height());
    if (!history)
        return;
    const QPoint place = pos();
    hide();
    history->move(place);
    history->show();
}

void StudentMainWindow::onBadgeDetailBack(bool modified)
{
    qInfo() << "StudentMainWindow::onBadgeDetailBack modified:" << modified;
    // An award changed in the history may be the one undo would take back.
    if (modified)
        bottomBar()->enableUndo(false);
    show();
}

void StudentMainWindow::onModifySeatClicked()
{
    const QString classId = mServices.classContext.classId;
    const int teamType = mServices.classContext.groupType();
    // The right is checked here as well as in showSeatChart, so it does not depend on the button
    // having been hidden. Any grouping other than the public one passes without the head teacher
    // question.
    if (teamType != ClassContext::PublicGroup || mServices.platform.classes()->is_head_teacher(classId)) {
        RosterSeatWizard::open(mServices, SeatManagerWindow::Modify, classId, teamType);
        // The seat window replaces the roster: it is opened first, then the roster closes.
        onCloseClicked();
        return;
    }
    AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"),
                                   QStringLiteral("您不是本班班主任，无权修改公共小组"), QMessageBox::Ok);
}

void StudentMainWindow::onWaitHideCelebrate(bool wait)
{
    // Only relays the flag: true asks the celebration to hold, false lets it go on.
    qInfo() << "StudentMainWindow::onWaitHideCelebrate" << wait;
    mCelebration->holdUp(wait);
}
