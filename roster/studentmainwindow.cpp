/*
 * Runs the class roster window in two modes: a lasting badge roster (mode 0) and a throwaway
 * student picker (mode 1). The constructor builds the bars, selectors and helper objects on the
 * panel and wires them by signals; the window itself mostly routes between them. In mode 0 a
 * selection is stored as the award's target, the picker's choice is sent through mAward, and the
 * answer decides what is shown, refreshed and undoable. Minimising or closing stops listening for
 * answers, and growing back starts it again. Every layout goes through layoutPanel, which needs
 * the children to exist already.
 */
#include "roster/studentmainwindow.h"

#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/lessonapi.h"
#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/compositorshape.h"
#include "foundation/menualiasmap.h"
#include "foundation/progressdialog.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "platform/soundeffect.h"
#include "roster/rostercelebration.h"
#include "roster/groupselector.h"
#include "roster/rosterpetpage.h"
#include "roster/rosterrefreshflow.h"
#include "roster/rosterrewards.h"
#include "roster/roundbottombar.h"
#include "roster/studentitem.h"
#include "roster/studentselector.h"
#include "roster/teamselector.h"
#include "shell/featureregistry.h"

#include <QDebug>
#include <QLabel>
#include <QPropertyAnimation>

namespace {

// The panel in design units, and the shadow margin around it on every side.
constexpr int kPanelWidth = 1360;
// The home layout divides this height into 50 for the title bar, 660 for the views and 90 for the
// bottom bar. layoutPanel holds those numbers as literals, so a change here has to be matched
// there.
constexpr int kPanelHeight = 800;
// Unlike the panel's size this is used unscaled, as plain pixels. homePanelSize, fillUsableArea
// and layoutPanel have to agree on it, or the panel no longer lands where they expect it.
constexpr int kShadowMargin = 10;
constexpr int kFlightMs = 300;

} // namespace

// The order of construction matters: the selectors come first because RosterViews is given their
// pointers, then the bars, and the layout only when all of them exist. The award flow and the
// first data request come last, when the views they report to are connected. In mode 1 the team
// and group selectors and mAward stay null, which is why later code tests for them.
StudentMainWindow::StudentMainWindow(const FeatureServices &services, int mode, const QString &title,
                                     const QList<Student> &students, QWidget *floatButton, QWidget *parent)
    : ShadowWindow(parent), mServices(services), mFloatButton(floatButton), mMode(mode), mTitle(title)
{
    setObjectName(QStringLiteral("StudentMainWindow"));
    // In mode 1 any close() also deletes the window. Mode 0 goes without the attribute, so close()
    // merely hides it and its members can still be used afterwards; onLogout deletes it
    // explicitly.
    if (mMode == 1)
        setAttribute(Qt::WA_DeleteOnClose);

    auto *bar = new RoundTitleBar(mPanel);
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setDraggable(true);
    if (mMode == 0) {
        bar->setMaxiButtonVisible(true);
        bar->setHelpButtonVisible(true);
        bar->setTitle(MenuAliasMap::instance()->alias(QStringLiteral("小红花")) +
                      QStringLiteral("(本学期颁发)"));
    } else {
        bar->setTitle(mTitle);
    }
    connect(bar, &RoundTitleBar::close_clicked, this, &StudentMainWindow::onCloseClicked);
    connect(bar, &RoundTitleBar::mini_clicked, this, &StudentMainWindow::onMiniClicked);
    connect(bar, &RoundTitleBar::maximum_clicked, this, &StudentMainWindow::onMaximumClicked);
    if (mMode == 0)
        connect(bar, &RoundTitleBar::help_clicked, this, &StudentMainWindow::onHelpClicked);

    if (mMode == 0) {
        bar->setMiniButtonVisible(true);
        mStudentSelector = new StudentSelector(mServices, students, true, mPanel);
    } else {
        mStudentSelector = new StudentSelector(mServices, students, false, mPanel);
        mStudentSelector->setMaxSelectCount(6);
    }
    mStudentSelector->setObjectName(QStringLiteral("studentSelector"));
    if (mMode == 0) {
        mTeamSelector = new TeamSelector(mServices, mPanel);
        mTeamSelector->setObjectName(QStringLiteral("teamSelector"));
        mTeamSelector->hide();
    }

    auto *line = new QWidget(mPanel);
    line->setObjectName(QStringLiteral("hline"));
    line->setStyleSheet(QStringLiteral("background-color: #cccccc"));
    if (mMode == 0) {
        mGroupSelector = new GroupSelector(mServices, mPanel);
        mGroupSelector->setObjectName(QStringLiteral("groupSelector"));
        mGroupSelector->hide();
    }
    // In mode 1 the last two pointers are null.
    mViews = new RosterViews(*this, mStudentSelector, mGroupSelector, mTeamSelector);
    mSide = new RosterSideFeatures(*this, *mViews);
    bar->setCenterText(mViews->studentsLabel());
    mRefresh = new RosterRefreshFlow(mServices, this);
    connect(mRefresh, &RosterRefreshFlow::badge_counts_changed, mStudentSelector,
            &StudentSelector::showBadgeCounts);
    // The badge counts have a receiver in both modes, but the team points only in mode 0, where
    // these two selectors were created.
    if (mMode == 0) {
        connect(mRefresh, &RosterRefreshFlow::team_points_changed, mTeamSelector,
                &TeamSelector::showTeamPoints);
        connect(mRefresh, &RosterRefreshFlow::team_points_changed, mGroupSelector,
                &GroupSelector::showTeamPoints);
    }

    auto *bottom = new RoundBottomBar(mServices, mMode == 1 ? 1 : 0, mPanel);
    bottom->setObjectName(QStringLiteral("bottom_bar"));

    if (mMode == 0) {
        connect(bottom, &RoundBottomBar::minimize_clicked, this, &StudentMainWindow::onMiniClicked);
        connect(bottom, &RoundBottomBar::undo_clicked, this, &StudentMainWindow::onUndo);
        connect(bottom, &RoundBottomBar::multi_select_mode, this, &StudentMainWindow::onMultiSelectMode);
        connect(bottom, &RoundBottomBar::select_all_clicked, this, &StudentMainWindow::onSelectAll);
        connect(bottom, &RoundBottomBar::badge_issue_clicked, this, &StudentMainWindow::onBadgeIssue);
        connect(bottom, &RoundBottomBar::student_size_changed, mStudentSelector,
                &StudentSelector::changeStudentSize);
        connect(mStudentSelector, &StudentSelector::select_count_changed, bottom,
                &RoundBottomBar::updateSelectedCount);
        connect(mStudentSelector, &StudentSelector::all_selected, bottom, &RoundBottomBar::updateAllSelected);
        // onWillBadgeToStudents has two overloads, so the one taking just the list of ids must be
        // named for the connection to compile.
        connect(mStudentSelector, &StudentSelector::students_selected, this,
                qOverload<QList<int>>(&StudentMainWindow::onWillBadgeToStudents));
        mViews->connectViews();
    } else if (mMode == 1) {
        // The button counts the students the grid actually holds selected: a candidate who has
        // left the class (or is given twice) would otherwise be counted but never handed back.
        bottom->updateSelectedCount(mStudentSelector->selectedPositions().size());
        mStudentSelector->setMultiSelectMode(true);
        connect(bottom, &RoundBottomBar::student_select, this, &StudentMainWindow::onStudentSelected);
        // Cancelling closes without emitting students_selected, so the opener receives no
        // students; the close then deletes the window.
        connect(bottom, &RoundBottomBar::cancel_select, this, &QWidget::close);
        // Later changes reach the button through this signal. The initial selection was made while
        // the selector was being built, before this connection existed, so its count is set
        // directly above.
        connect(mStudentSelector, &StudentSelector::select_count_changed, bottom,
                &RoundBottomBar::updateSelectedCount);
    }

    // The pets would bob on under the celebration; they start again as it ends.
    mCelebration = new RosterCelebration(this);
    // petPage() is null until the page has been made, so both handlers ask for its visibility
    // before they use it.
    connect(mCelebration, &RosterCelebration::started, this, [this] {
        if (mViews->petPageVisible())
            petPage()->stopAnimation();
    });
    connect(mCelebration, &RosterCelebration::ended, this, [this] {
        if (mViews->petPageVisible())
            petPage()->startAnimation();
    });

    // layoutPanel uses the bars, the line, the student grid and mViews without null checks, so
    // this cannot move further up.
    layOutAtHomeSize();
    // Its size follows the screen's: laid out again, at home or maximised, when the screen changes.
    ScreenPlacement::setRelayout(this, [this] {
        if (titleBar()->isMaximum())
            fillUsableArea();
        else
            layOutAtHomeSize();
    });

    if (mMode == 0) {
        PlatMgr *mgr = &mServices.platform;
        // The roster stays usable while an award is out: no busy dialog over it.
        AwardRequest::Style style;
        style.busyDialog = false;
        // The request is a child of this window and also held by a unique_ptr. The member is
        // destroyed before the QObject base deletes its children, and a destroyed child removes
        // itself from its parent, so it is deleted once.
        mAward = std::make_unique<AwardRequest>(this, *mgr->badges(), *mgr->badgeHistory(), *mgr->timetable(),
                                                style);
        connect(&mAward->flow(), &AwardFlow::award_result, this, &StudentMainWindow::onBadgeIssueResult);
        connect(&mAward->flow(), &AwardFlow::undo_result, this,
                &StudentMainWindow::onUndoLatestBadgeIssueResult);
        connectAwardResults();
        connect(mgr, &PlatMgr::logout_platform, this, &StudentMainWindow::onLogout);
        // A school with pets opens the roster on the pet page.
        if (mgr->pets()->petConfig().enablePet != 0)
            bottomBar()->switchToPetView();
        updateBadgeData();
    }
}

StudentMainWindow::~StudentMainWindow() = default;

RoundTitleBar *StudentMainWindow::titleBar() const
{
    // Only the panel's own children are searched, so a widget of the same name deeper inside a
    // view is not picked up. The name must match the one set in the constructor: otherwise this
    // returns null, and callers use the result unchecked.
    return mPanel->findChild<RoundTitleBar *>(QStringLiteral("title_bar"), Qt::FindDirectChildrenOnly);
}

RoundBottomBar *StudentMainWindow::bottomBar() const
{
    return mPanel->findChild<RoundBottomBar *>(QStringLiteral("bottom_bar"), Qt::FindDirectChildrenOnly);
}

QSize StudentMainWindow::homePanelSize() const
{
    // The shadow is taken off on both sides so that the whole window fits, not just the panel. If
    // scaling leaves the numbers unchanged, a screen 1366 wide with 728 usable rows gives
    // min(1360, 1346) by min(800, 708), a panel of 1346 × 708.
    const Settings &settings = mServices.settings;
    return QSize(qMin(scaledInt(kPanelWidth), settings.screenWidth() - 2 * kShadowMargin),
                 qMin(scaledInt(kPanelHeight), settings.usableScreenHeight() - 2 * kShadowMargin));
}

void StudentMainWindow::layOutAtHomeSize()
{
    const QSize home = homePanelSize();
    layoutPanel(home.width(), home.height(), false);
}

// The panel, not the window, fills the area, so the shadow hangs over its edges. For an area of
// 1920 × 1040 at (0, 0) the window becomes 1940 × 1060 and moves to (-10, -10), which puts the
// panel exactly at (0, 0).
void StudentMainWindow::fillUsableArea()
{
    const QRect area = ScreenPlacement::usableArea();
    layoutPanel(area.width(), area.height(), true);
    move(area.topLeft() - QPoint(kShadowMargin, kShadowMargin));
}

// The width and height are the panel's, without the shadow. The window is resized around it but
// not moved; callers that need a new position move it afterwards.
void StudentMainWindow::layoutPanel(int w, int h, bool maximised)
{
    const int titleHeight = scaledInt(50);
    titleBar()->setGeometry(0, 0, w, titleHeight);
    auto *line = mPanel->findChild<QWidget *>(QStringLiteral("hline"), Qt::FindDirectChildrenOnly);
    QRect views;
    // At scale 1 a panel 708 high leaves the views 708 - 140 = 568 rows, from 50 to 618; the
    // bottom bar starts at 708 - 90 = 618 and the line takes row 617, the last one of the views.
    // With the full 800 both branches give the same places. At other scales separately scaled
    // numbers need not add up exactly, so the home size uses its own fixed ones.
    if (maximised || h != scaledInt(kPanelHeight)) {
        // Maximised, or shorter than the design on a small screen: the bottom bar keeps its
        // height at the bottom and the views, which scroll, take what is left.
        views = QRect(0, titleHeight, w, h - scaledInt(140));
        line->setGeometry(0, h - scaledInt(90) - 1, w, 1);
        bottomBar()->setGeometry(0, h - scaledInt(90), w, scaledInt(90));
    } else {
        views = QRect(0, titleHeight, w, scaledInt(660));
        line->setGeometry(0, scaledInt(710) - 1, w, 1);
        bottomBar()->setGeometry(0, scaledInt(710), w, scaledInt(90));
    }
    mStudentSelector->setGeometry(views);
    if (mGroupSelector)
        mGroupSelector->setGeometry(views);
    if (mTeamSelector)
        mTeamSelector->setGeometry(views);
    // The pet page is made on first use, so there may be none to place yet.
    if (QWidget *pets = mViews->petWidget())
        pets->setGeometry(0, titleHeight, w, h - scaledInt(140));
    mPanel->setGeometry(kShadowMargin, kShadowMargin, w, h);
    resize(w + 2 * kShadowMargin, h + 2 * kShadowMargin);
}

// Reads the window's current size, shadow included, so the layout has to be done before this is
// called. At scale 1, a 1380 × 820 window in a 1920 × 1040 area at the origin goes to x = (1920 -
// 1380) / 2 = 270 and y = 1040 - 820 - 50 = 170.
QPoint StudentMainWindow::homePosition() const
{
    const QRect area = ScreenPlacement::usableArea();
    // The window is no larger than the usable screen (see homePanelSize); where it is not
    // smaller than that, it sits at the top, never above or left of the screen.
    return area.topLeft() +
           QPoint(qMax(0, (area.width() - width()) / 2), qMax(0, area.height() - height() - scaledInt(50)));
}

void StudentMainWindow::connectAwardResults()
{
    if (mAward)
        mAward->flow().listen();
}

// Used when the roster is minimised or closed; onMaxiClicked starts listening again. Without an
// award request, as in mode 1, it does nothing.
void StudentMainWindow::disconnectAwardResults()
{
    if (!mAward)
        return;
    if (mAward->pending())
        qInfo() << "StudentMainWindow: the pending award is dropped";
    mAward->flow().stopListening();
}

// The picture has no parent, so it stays on screen while this window is hidden, and it finishes
// and closes itself even if this window is deleted during the flight.
void StudentMainWindow::flyPicture(const QRect &from, const QRect &to, QEasingCurve::Type curve,
                                   std::function<void()> landed)
{
    auto *picture = new QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    picture->setObjectName(QStringLiteral("rosterFlight"));
    picture->setAttribute(Qt::WA_DeleteOnClose);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    // The label stretches its pixmap to its own size, so animating the geometry alone makes the
    // picture grow or shrink.
    picture->setScaledContents(true);
    // grab() renders the widget even while it is hidden, which both callers rely on: one hides the
    // window before the flight, the other shows it only after the landing.
    picture->setPixmap(grab());
    picture->setGeometry(from);
    picture->show();
    // Without a compositing manager the picture's shadow and corners would show black: it is cut
    // to its panel at each step of its flight.
    CompositorShape::cutToPainted(picture);

    auto *animation = new QPropertyAnimation(picture, "geometry", picture);
    animation->setDuration(kFlightMs);
    animation->setEasingCurve(curve);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, picture,
            [picture] { CompositorShape::cutToPainted(picture); });
    // Slots run in the order they were connected, so the picture is closed before `landed` runs.
    // Closing only schedules its deletion, so the animation, a child of the picture, survives
    // until its signal has been delivered.
    connect(animation, &QPropertyAnimation::finished, picture, &QWidget::close);
    // With this window as the context object, the callback is dropped if the window is destroyed
    // first; the callers' lambdas capture `this` and depend on that.
    connect(animation, &QPropertyAnimation::finished, this, std::move(landed));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void StudentMainWindow::onMiniClicked()
{
    qInfo() << "StudentMainWindow::onMiniClicked";
    disconnectAwardResults();
    if (petPage())
        petPage()->stopAnimation();
    const QRect from = geometry();
    hide();
    if (mFloatButton)
        mFloatButton->show();
    Q_EMIT close_top_list();
    // Without a button there is nothing to fly to, so the selection is cleared at once instead of
    // on landing.
    if (!mFloatButton) {
        mStudentSelector->resetSelection();
        return;
    }
    // The button may be deleted during the flight. The guarded pointer is then null, so it is
    // tested again when the picture lands.
    flyPicture(from, mFloatButton->geometry(), QEasingCurve::OutQuad, [this] {
        if (mFloatButton)
            mFloatButton->show();
        mStudentSelector->resetSelection();
    });
}

// The reverse of onMiniClicked: results are listened for first, then the picture flies from the
// button, and the real window appears only when it arrives. Without a button the window appears
// immediately.
void StudentMainWindow::onMaxiClicked()
{
    qInfo() << "StudentMainWindow::onMaxiClicked";
    connectAwardResults();
    if (mFloatButton)
        mFloatButton->hide();
    mStudentSelector->updateShakeButton();
    // Kept as a lambda because it runs either directly or at the end of the flight. It asks for
    // the counts and points again, since award results did not reach the roster while it was
    // minimised.
    const auto grown = [this] {
        show();
        raise();
        if (petPage())
            petPage()->startAnimation();
        updateBadgeData();
    };
    if (!mFloatButton) {
        grown();
        return;
    }
    // The hidden window keeps its geometry, so this is the place where it will reappear. The
    // button's geometry can still be read after the button has been hidden.
    flyPicture(mFloatButton->geometry(), geometry(), QEasingCurve::InQuad, grown);
}

// The title bar's flag is the only record of the maximised state, and the screen-change handler
// reads it too, so it has to change together with the layout. On the way back the layout comes
// before the move, because homePosition() depends on the new size.
void StudentMainWindow::onMaximumClicked()
{
    RoundTitleBar *bar = titleBar();
    if (bar->isMaximum()) {
        bar->setMaximum(false);
        layOutAtHomeSize();
        move(homePosition());
    } else {
        bar->setMaximum(true);
        fillUsableArea();
    }
}

void StudentMainWindow::onCloseClicked()
{
    qInfo() << "StudentMainWindow::onCloseClicked";
    // The picker is deleted by this close, so nothing is left to reset.
    if (mMode != 0) {
        close();
        return;
    }
    // In badge-only mode closing means minimising, which brings the floating button back.
    if (mServices.settings.onlyBadge()) {
        onMiniClicked();
        return;
    }
    Q_EMIT close_top_list();
    disconnectAwardResults();
    close();
    // The window is merely hidden in mode 0, so the selector is still there; the next opening
    // starts with nothing selected.
    mStudentSelector->resetSelection();
}

void StudentMainWindow::onLogout()
{
    qInfo() << "StudentMainWindow::onLogout";
    close();
    // Deletion waits for the event loop, so the members can still be read below.
    deleteLater();
    // In badge-only mode the button is the teacher's only way back in.
    if (mServices.settings.onlyBadge() && mFloatButton)
        mFloatButton->show();
}

void StudentMainWindow::onStudentSelected()
{
    const QList<Student> chosen = mStudentSelector->selectedStudents();
    qInfo().noquote() << "StudentMainWindow::onStudentSelected count: " + QString::number(chosen.size());
    // Emitted before close(), which starts the window's deletion. The list is a local copy and
    // does not depend on the selector.
    Q_EMIT students_selected(chosen);
    close();
}

// Remembers whom the award is for until onBadgeSelected reads it. The teams are cleared because
// they are handed on together with the students, and those of an earlier team award must not go
// along.
void StudentMainWindow::onWillBadgeToStudents(QList<int> students)
{
    qInfo().noquote() << "StudentMainWindow::onWillBadgeToStudents count: " +
                             QString::number(students.size());
    mTargetTeams.clear();
    mTargetSids = students;
    if (auto *rewards = featureInterface<RosterRewards>())
        rewards->openStudentBadgePicker(this, students, mPanel);
    else
        qWarning() << "StudentMainWindow: no badge picker to open";
    mTargetKind = 0;
    Q_EMIT close_top_list();
}

// Picks the picker by whether the whole team was chosen, but records a team target (kind 2) either
// way. For members 11 and 12 of team 5, mTargetTeams holds one team with id 5 and just those two
// members. `team` is passed by value, so cutting down its members leaves the caller's list
// untouched.
void StudentMainWindow::onWillBadgeToStudents(Team team, QList<int> students, bool is_all_selected)
{
    qInfo().noquote().nospace() << "StudentMainWindow::onWillBadgeToStudents team: " << team.id
                                << " count: " << students.size() << " all: " << is_all_selected;
    if (is_all_selected) {
        mTargetTeams = {team};
        if (auto *rewards = featureInterface<RosterRewards>())
            rewards->openTeamBadgePicker(this, mTargetTeams, mPanel);
        else
            qWarning() << "StudentMainWindow: no badge picker to open";
    } else {
        // The award still carries the team's id, but only for the members chosen.
        team.members.clear();
        for (const int sid : qAsConst(students)) {
            // Only the id is filled in; the other fields keep their defaults.
            TeamMember member;
            member.sid = sid;
            team.members.append(member);
        }
        mTargetTeams = {team};
        if (auto *rewards = featureInterface<RosterRewards>())
            rewards->openStudentBadgePicker(this, students, mPanel);
        else
            qWarning() << "StudentMainWindow: no badge picker to open";
    }
    mTargetKind = 2;
    Q_EMIT close_top_list();
}

void StudentMainWindow::onWillBadgeToTeams(QList<Team> teams)
{
    qInfo().noquote() << "StudentMainWindow::onWillBadgeToTeams count: " + QString::number(teams.size());
    mTargetTeams = teams;
    if (auto *rewards = featureInterface<RosterRewards>())
        rewards->openTeamBadgePicker(this, teams, mPanel);
    else
        qWarning() << "StudentMainWindow: no badge picker to open";
    mTargetKind = 2;
    Q_EMIT close_top_list();
}

void StudentMainWindow::onBadgeSelected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount)
{
    qInfo().noquote().nospace() << "StudentMainWindow::onBadgeSelected badge: " << badge.id
                                << " res: " << res.id << " point: " << res.bonuspoint
                                << " count: " << badgeCount << " kind: " << mTargetKind;
    const Settings *settings = &mServices.settings;
    // Zero points do not count as praise, so they bring no celebration.
    const bool positive = res.bonuspoint > 0;
    const bool speak = AwardFlow::spoken(*settings, res);
    const AwardFlow::Recipients to =
        AwardFlow::recipients(mServices.studentData, mTargetKind, mTargetSids, mTargetTeams, speak);

    // Nothing of the award reaches the class before the platform has made it.
    mAwardShow.badge = badge;
    mAwardShow.from = ptSrc;
    // Copied rather than read later: the roster stays usable while the award is out, so opening
    // another picker could change mTargetKind before the answer arrives.
    mAwardShow.targetKind = mTargetKind;
    // Celebration and sound are decided separately: this one needs the setting and positive
    // points, while the chime follows the spoken sentence. An award of -2 points never celebrates,
    // yet its badges still fly once it is accepted.
    mAwardShow.celebrate = settings->playBadgeAnimation() && positive;
    mAwardShow.chime = speak;

    AwardFlow::Award award;
    // The ids travel as one comma-separated string: students 3 and 7 become "3,7". The team ids
    // below are joined the same way.
    award.studentIds = to.studentIds.join(QLatin1Char(','));
    award.badge = badge;
    award.reason = res;
    award.count = badgeCount;
    award.forTeams = true;
    award.teamIds = to.teamIds.join(QLatin1Char(','));
    // The sentence waits for the platform's answer: the class hears of an award only once it
    // has been made.
    if (speak)
        award.sentence = AwardFlow::speech(to.names, badgeCount, AwardFlow::badgeWord());
    mAward->send(award);
}

void StudentMainWindow::showAcceptedAward()
{
    if (mAwardShow.celebrate)
        playCelebration();
    playBadgeIssueAnimation(mAwardShow.badge, mAwardShow.from);
    if (mAwardShow.chime) {
        // Created at the first chime, then reused; the window owns it.
        if (!mBadgeSound)
            mBadgeSound = new SoundEffect(QStringLiteral(":/sound/badge.wav"), this);
        mBadgeSound->play();
    }
}

void StudentMainWindow::playBadgeIssueAnimation(const Badge &badge, QPoint ptSrc)
{
    // The kind comes from the stored award, not from the current target. Team awards play on the
    // group selector, all others on the student grid.
    if (mAwardShow.targetKind == 2 && mGroupSelector)
        mGroupSelector->playBadgeIssueAnimation(badge, ptSrc);
    else
        mStudentSelector->playBadgeIssueAnimation(badge, ptSrc);
}

// An ignored outcome changes nothing, and a failure only shows its message. Success plays the
// show, enables undo, ends the multiple selection and refreshes the counts. An outcome that is
// none of these does the same as success but without the show, so flight, celebration and chime
// are reserved for a confirmed award.
void StudentMainWindow::onBadgeIssueResult(AwardFlow::Outcome outcome, int code, const QString &msg,
                                           const QString &sentence)
{
    qInfo().noquote() << "StudentMainWindow::onBadgeIssueResult code: " + QString::number(code) + " " + msg;
    if (outcome == AwardFlow::Ignored) {
        // Another window's award (a class test, a quick question): not ours to undo.
        qInfo() << "StudentMainWindow: no award of the roster is pending";
        return;
    }
    if (outcome != AwardFlow::Failure) {
        // The badges fly to the cards still selected, before the multiple choice ends.
        if (outcome == AwardFlow::Success)
            showAcceptedAward();
        RoundBottomBar *bar = bottomBar();
        bar->enableUndo(true);
        if (bar->isMultiSelect())
            bar->exitMultiSelect();
        updateBadgeData();
    }
    mAward->show(outcome, msg, sentence);
}

void StudentMainWindow::onUndo()
{
    if (!mAward)
        return;
    qInfo().noquote().nospace() << "StudentMainWindow::onUndo badge: " << mAward->flow().undoBadgeId()
                                << " left: " << mAward->flow().undoCount();
    // The dialog has no cancel button and is closed by the answer, so it is opened only if undo()
    // reports true.
    if (mAward->flow().undo())
        showUndoProgress();
}

// Shown without blocking, so the event loop keeps running and can deliver the answer that closes
// it. The dialog deletes itself on closing, which resets the guarded mUndoDialog to null.
void StudentMainWindow::showUndoProgress()
{
    auto *dialog = new ProgressDialog(this, Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("undoProgress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setCancelButtonVisible(false);
    dialog->setText(QStringLiteral("正在撤销勋章"));
    dialog->show();
    mUndoDialog = dialog;
}

// Runs once for each badge taken back. If the answers come with 2, 1 and 0 left, the first two
// each replace the dialog with a new one; the last disables undo and refreshes the counts. On a
// failure the message is shown and the undo button stays as it was.
void StudentMainWindow::onUndoLatestBadgeIssueResult(int code, const QString &msg, int left)
{
    qInfo().noquote() << "StudentMainWindow::onUndoLatestBadgeIssueResult code: " + QString::number(code) +
                             " " + msg;
    if (mUndoDialog)
        mUndoDialog->close();
    if (code != 0) {
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("撤销失败:") + msg,
                                       QMessageBox::Ok);
        return;
    }
    // One badge per request: the flow has sent the next.
    if (left > 0) {
        showUndoProgress();
        return;
    }
    bottomBar()->enableUndo(false);
    updateBadgeData();
}

CelebrationWidget *StudentMainWindow::celebrateLabel() const
{
    return mCelebration->widget();
}

void StudentMainWindow::playCelebration()
{
    mCelebration->play();
}

void StudentMainWindow::onCelebrateFrameChanged(int frameNumber)
{
    mCelebration->onFrameChanged(frameNumber);
}

void StudentMainWindow::updateBadgeData()
{
    mRefresh->refresh();
}

void StudentMainWindow::updateStudentImage(QString url)
{
    // A card without an imgUrl property reads as an empty string, so an empty address would match
    // the first such card.
    if (url.isEmpty())
        return;
    for (StudentItem *item : mStudentSelector->items()) {
        // The addresses are compared as exact text, so the caller has to pass the same string the
        // card carries.
        if (item->property("imgUrl").toString() == url) {
            item->updateStudentImage();
            return;
        }
    }
}

void StudentMainWindow::onWaitHideCelebrate(bool wait)
{
    qInfo() << "StudentMainWindow::onWaitHideCelebrate" << wait;
    mCelebration->holdUp(wait);
}
