/*
 * Opens the windows and dialogs that belong beside or in place of the roster, and brings the
 * roster back afterwards. Most slots look up the feature that owns the window in the registry and
 * only log when none is provided. Picks return through callbacks that hold a guarded pointer to
 * the roster, because a window may report after the roster is gone; they go first to the
 * selection, then to the badge step. The leaderboard moves the roster and the history hides it,
 * and each has a slot for the way back.
 */
#include "roster/rostersidefeatures.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/roundtitlebar.h"
#include "foundation/screenplacement.h"
#include "roster/groupselector.h"
#include "roster/rosteractivities.h"
#include "roster/rosterrewards.h"
#include "roster/rosterseatwizard.h"
#include "roster/rosterviews.h"
#include "roster/roundbottombar.h"
#include "roster/seatmanagerwindow.h"
#include "roster/studentmainwindow.h"
#include "roster/studentselector.h"
#include "shell/featureregistry.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QMessageBox>

namespace {

// Where a maximised roster sits: its shadow just off the screen.
constexpr int kMaximisedOffset = -10;
// The leaderboard keeps this far from the right screen edge when it would run past it.
constexpr int kTopListEdgeGap = 10;

} // namespace

RosterSideFeatures::RosterSideFeatures(StudentMainWindow &roster, const RosterViews &views)
    : QObject(&roster), mRoster(roster), mViews(views)
{
}

void RosterSideFeatures::showTopList(int type)
{
    qInfo().noquote() << "RosterSideFeatures::showTopList " + QString::number(type);
    // A board that is already open is connected to this signal and closes here, so asking for
    // another type replaces the board instead of adding a second one.
    Q_EMIT mRoster.close_top_list();
    auto *activities = featureInterface<RosterActivities>();
    if (!activities) {
        qWarning() << "StudentMainWindow: no leaderboard to open";
        return;
    }
    QPointer<StudentMainWindow> self(&mRoster);
    QWidget *board = activities->openTopList(mRoster.services(), type, mRoster.height() - 20, [self] {
        if (self)
            self->onTopListClosed();
    });
    if (!board)
        return;
    // The board closes on the roster's signal, and also when the roster is destroyed, so it is not
    // left alone on the screen.
    connect(&mRoster, &StudentMainWindow::close_top_list, board, &QWidget::close);
    connect(&mRoster, &QObject::destroyed, board, &QWidget::close);
    mTopList = board;

    const QRect own = mRoster.geometry();
    int x = own.x() + own.width();
    const QRect area = ScreenPlacement::usableArea();
    const int screenRight = area.x() + area.width();
    // The board starts at the roster's right edge. On a screen 1920 wide, a roster at 600 that is
    // 1200 wide puts x at 1800; a board of 300 would end at 2100, so x becomes 1920 - 300 - 10 =
    // 1610 and the roster moves to 1610 - 1200 = 410. The two still touch.
    if (screenRight < x + board->width()) {
        x = screenRight - board->width() - kTopListEdgeGap;
        mRoster.move(x - mRoster.width(), mRoster.y());
    }
    board->move(x, mRoster.geometry().top());
    board->show();
}

void RosterSideFeatures::onTopListClosed()
{
    qInfo() << "RosterSideFeatures::onTopListClosed";
    // showTopList may have pushed the roster left. The position it had before is not stored; the
    // place is worked out anew from the title bar's state.
    if (mRoster.titleBar()->isMaximum())
        mRoster.move(kMaximisedOffset, kMaximisedOffset);
    else
        mRoster.move(mRoster.homePosition());
}

void RosterSideFeatures::onRandom(int type)
{
    qInfo().noquote() << "RosterSideFeatures::onRandom " + QString::number(type);
    auto *activities = featureInterface<RosterActivities>();
    if (!activities) {
        qWarning() << "StudentMainWindow: no roll call to open";
        return;
    }
    QPointer<StudentMainWindow> self(&mRoster);
    // The picked tiles become the grid's or the team view's selection first, so the flying
    // badges land on them.
    activities->openRollCall(
        mRoster.services(), type, mRoster.panel(),
        [self](QList<int> students) {
            if (!self)
                return;
            self->studentSelector()->onWillBadgeToStudents(students);
            self->onWillBadgeToStudents(students);
        },
        [self](QList<Team> teams) {
            if (!self)
                return;
            // The team tiles can be null, unlike the student grid, and the teams still go on to
            // the badge step without them.
            if (self->groupSelector())
                self->groupSelector()->onWillBadgeToTeams(teams);
            self->onWillBadgeToTeams(teams);
        });
}

void RosterSideFeatures::onShakeClicked()
{
    qInfo() << "RosterSideFeatures::onShakeClicked";
    // The station is checked before the feature: a missing connection is something the teacher can
    // mend and gets a message, a missing feature is only logged.
    if (mRoster.services().station.connectState() != BaseDevice::Connected) {
        AutoTimeoutMessageBox::information(&mRoster, QStringLiteral("提示"),
                                           QStringLiteral("请先连接基站设备"), QMessageBox::Ok);
        return;
    }
    auto *activities = featureInterface<RosterActivities>();
    if (!activities) {
        qWarning() << "StudentMainWindow: no shake pick to open";
        return;
    }
    QPointer<StudentMainWindow> self(&mRoster);
    activities->openShakePick(mRoster.services(), mRoster.panel(), [self](QList<int> students) {
        if (!self)
            return;
        self->studentSelector()->onWillBadgeToStudents(students);
        self->onWillBadgeToStudents(students);
    });
}

void RosterSideFeatures::onHelpClicked()
{
    if (auto *rewards = featureInterface<RosterRewards>())
        rewards->openScoreHelp(mRoster.services(), mViews.petPageVisible(), mRoster.panel());
    else
        qWarning() << "StudentMainWindow: no score help to open";
}

void RosterSideFeatures::onViewLimitClicked()
{
    if (auto *rewards = featureInterface<RosterRewards>())
        rewards->openBadgeLimit(mRoster.services(), mRoster.panel());
    else
        qWarning() << "StudentMainWindow: no badge quota to open";
}

void RosterSideFeatures::onBadgeDetailClicked()
{
    qInfo() << "RosterSideFeatures::onBadgeDetailClicked";
    auto *rewards = featureInterface<RosterRewards>();
    if (!rewards) {
        qWarning() << "StudentMainWindow: no award history to open";
        return;
    }
    QWidget *history =
        rewards->openBadgeHistory(&mRoster, mRoster.panel()->width(), mRoster.panel()->height());
    if (!history)
        return;
    // The position is read before hiding, and the hiding waits until a history exists. Otherwise a
    // history that could not be made would leave the teacher with no window at all.
    const QPoint place = mRoster.pos();
    mRoster.hide();
    history->move(place);
    history->show();
}

void RosterSideFeatures::onBadgeDetailBack(bool modified)
{
    qInfo() << "RosterSideFeatures::onBadgeDetailBack modified:" << modified;
    // An award changed in the history may be the one undo would take back.
    if (modified)
        mRoster.bottomBar()->enableUndo(false);
    mRoster.show();
}

void RosterSideFeatures::onModifySeatClicked()
{
    const QString classId = mRoster.services().classContext.classId;
    const int teamType = mRoster.services().classContext.groupType();
    // Only public groups need the head teacher: for other group types the first test already holds
    // and the class client is not asked.
    if (teamType != ClassContext::PublicGroup ||
        mRoster.services().platform.classes()->is_head_teacher(classId)) {
        // The wizard opens first, while the roster and its services are still there; after
        // onCloseClicked nothing of the roster is used.
        RosterSeatWizard::open(mRoster.services(), SeatManagerWindow::Modify, classId, teamType);
        mRoster.onCloseClicked();
        return;
    }
    AutoTimeoutMessageBox::warning(&mRoster, QStringLiteral("提示"),
                                   QStringLiteral("您不是本班班主任，无权修改公共小组"), QMessageBox::Ok);
}
