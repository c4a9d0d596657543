// The wizard's window, its steps, the member step's team navigation and the submission: the
// chart's checks, the progress while the flow stores and uploads the chart, and what the teacher
// is shown of its outcome.
#include "roster/seatmanagerwindow.h"

#include "cloud/seatlayout.h"
#include "foundation/modalquestion.h"
#include "foundation/progressdialog.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "roster/opsteptipwidget.h"
#include "roster/seatmanagerflow.h"
#include "roster/seatteamsync.h"
#include "roster/teacherseat.h"
#include "roster/teamcountselectpage.h"
#include "roster/teamedithelptip.h"
#include "roster/teameditpage.h"
#include "roster/teammembercountselectpage.h"
#include "roster/teammemberselecthelptip.h"
#include "roster/teammemberselectpage.h"
#include "roster/teamseateditpage.h"
#include "shell/loginwindow.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>

#include <algorithm>

namespace {

// The margin is in plain pixels on every side of the panel, while the width and height below go
// through scaledInt().
constexpr int kWizardMargin = 10;
constexpr int kWizardWidth = 1360;
constexpr int kWizardHeight = 880;

QString wizardGreenButtonStyle()
{
    return QStringLiteral("QPushButton { background-color: #00BA7C; border: none; border-radius: %1px; "
                          "color: white; font: %2px \"Microsoft Yahei\"; }"
                          "QPushButton:pressed { background-color: #00FF7C; }"
                          "QPushButton:disabled { background-color: #cccccc; }")
        .arg(scaledInt(20))
        .arg(scaledFontPixelSize(18));
}

QString wizardFlatButtonStyle()
{
    return QStringLiteral("QPushButton { background: transparent; border: none; color: #333333; "
                          "font: %1px \"Microsoft Yahei\"; }"
                          "QPushButton:pressed { color: black; }"
                          "QPushButton:disabled { color: #999999; }")
        .arg(scaledFontPixelSize(18));
}

// The operation is an index into the three verbs, and an index outside them adds no verb.
// Operation 2 with team type 4 gives "座次表管理-修改我的小组2".
QString wizardTitle(int operation, int teamType)
{
    static const QStringList operations = {QStringLiteral("新建"), QStringLiteral("导入"),
                                           QStringLiteral("修改")};
    QString type;
    switch (teamType) {
    case 0:
        type = QStringLiteral("公共小组");
        break;
    case 1:
        type = QStringLiteral("我的小组1");
        break;
    case 4:
        type = QStringLiteral("我的小组2");
        break;
    default:
        type = QStringLiteral("小组");
        break;
    }
    return QStringLiteral("座次表管理-") + operations.value(operation) + type;
}

// Rounds up, so that the teams together have room for the whole class: 45 students in 6 teams give
// (45 + 5) / 6 = 8. Zero teams give 0 instead of a division by zero.
int studentsPerTeam(const StudentData &roster, int teams)
{
    const int students = roster.students.size();
    return teams > 0 ? (students + teams - 1) / teams : 0;
}

} // namespace

// init() has to follow before the wizard is used, since it gives the flow its class and chooses
// the first step.
SeatManagerWindow::SeatManagerWindow(const FeatureServices &services, QWidget *parent)
    : ShadowWindow(parent), mServices(services)
{
    setObjectName(QStringLiteral("SeatManagerWindow"));
    // close() therefore destroys the window, which is why the slots that show a message box look
    // at its result before they touch the window again.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();

    mFlow = new SeatManagerFlow(mServices, this);
    connect(mFlow, &SeatManagerFlow::failed, this, &SeatManagerWindow::onSubmitFailed);
    connect(mFlow, &SeatManagerFlow::uploaded, this, &SeatManagerWindow::onUploaded);
    connect(mFlow, &SeatManagerFlow::session_lost, this, &SeatManagerWindow::onSessionLost);
    connect(mFlow, &SeatManagerFlow::logged_out, this, &SeatManagerWindow::onLogout);
}

// The pages are child widgets and still exist while this body runs, so freeWorkingTeams() can make
// the member page let go of its team before the blocks are deleted.
SeatManagerWindow::~SeatManagerWindow()
{
    closeProgress();
    freeWorkingTeams();
}

void SeatManagerWindow::buildUi()
{
    // No wider than the screen (at 1024 x 768 the design is 16 px wider with its margins), the
    // pages as wide as the panel. On a screen lower than the wizard (1366 x 768, 150 %) the panel
    // is as much lower: the pages scroll in what is left and the buttons under them move up with
    // the panel's bottom.
    const int w = qMin(scaledInt(kWizardWidth), mServices.settings.screenWidth() - 2 * kWizardMargin);
    // The height that does not fit. If scaledInt() leaves 880 as it is and 768 pixels are usable,
    // this is 880 + 20 - 768 = 132 and the panel becomes 748 high; on a tall enough screen it is
    // 0.
    const int lower =
        qMax(0, scaledInt(kWizardHeight) + 2 * kWizardMargin - mServices.settings.usableScreenHeight());
    const int h = scaledInt(kWizardHeight) - lower;
    // Scales a design rectangle first and then moves it up by the missing height, which is already
    // in screen pixels.
    const auto bottomRow = [lower](const QRect &design) { return scaledRect(design).translated(0, -lower); };
    mPanel->setGeometry(kWizardMargin, kWizardMargin, w, h);
    resize(w + 2 * kWizardMargin, h + 2 * kWizardMargin);

    auto *bar = new RoundTitleBar(mPanel);
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setGeometry(0, 0, w, scaledInt(50));
    bar->setDraggable(true);
    connect(bar, &RoundTitleBar::close_clicked, this, &SeatManagerWindow::onCloseClicked);

    const QStringList titles = {QStringLiteral("选择小组数量"), QStringLiteral("选择每组人数"),
                                QStringLiteral("调整桌椅布局"), QStringLiteral("选择小组成员"),
                                QStringLiteral("提交完成")};
    for (int i = 0; i < titles.size(); ++i) {
        auto *tip = new OpStepTipWidget(i + 1, titles.at(i), mPanel);
        tip->setObjectName(QStringLiteral("stepTip%1").arg(i));
        // The tips start 250 design units apart: 80, 330, 580, 830 and 1080.
        tip->move(scaledInt(80 + i * (200 + 50)), scaledInt(55));
        mStepTips.append(tip);
    }
    // A line belongs to the gap after its tip, so the last tip has none and there is one line
    // fewer than tips.
    for (int i = 0; i + 1 < mStepTips.size(); ++i) {
        OpStepTipWidget *tip = mStepTips.at(i);
        auto *line = new QLabel(mPanel);
        line->setObjectName(QStringLiteral("stepLine%1").arg(i));
        line->setGeometry(tip->x() + scaledInt(130), scaledInt(55 + 20), tip->width() - scaledInt(10), 2);
        line->setStyleSheet(QStringLiteral("QLabel { border: 1px dashed #999999;}"));
        mStepLines.append(line);
    }

    auto *pageScroll = new TouchScrollArea(mPanel);
    pageScroll->setObjectName(QStringLiteral("pageScroll"));
    pageScroll->setFrameShape(QFrame::NoFrame);
    pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageScroll->showThinScrollBar(QColor(0, 0, 0, 80));
    // The visible part shrinks by the missing height while pageArea keeps its full 660 design
    // units; the difference is what the teacher scrolls through.
    pageScroll->setGeometry(0, scaledInt(150), w, scaledInt(660) - lower);
    auto *pageArea = new QWidget;
    pageArea->setObjectName(QStringLiteral("pageArea"));
    pageArea->setFixedSize(w, scaledInt(660));
    pageScroll->setWidget(pageArea);
    mPages = new QStackedLayout(pageArea);
    const int pw = w;
    const int ph = scaledInt(660);
    mTeamCountPage = new TeamCountSelectPage(pw, ph);
    mMemberCountPage = new TeamMemberCountSelectPage(pw, ph);
    mSeatEditPage = new TeamSeatEditPage(pw, ph);
    mMemberSelectPage = new TeamMemberSelectPage(mServices.studentData, pw, ph);
    mTeamEditPage = new TeamEditPage(mServices.studentData, pw, ph);
    // The order of these calls is the step number: setStep() passes the step straight to
    // setCurrentIndex(). A page inserted in between would shift the later steps. Adding a page
    // also makes it a child of pageArea, which then owns it.
    mPages->addWidget(mTeamCountPage);
    mPages->addWidget(mMemberCountPage);
    mPages->addWidget(mSeatEditPage);
    mPages->addWidget(mMemberSelectPage);
    mPages->addWidget(mTeamEditPage);

    mBtnPrevious = new QPushButton(QStringLiteral("上一步"), mPanel);
    mBtnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    mBtnPrevious->setGeometry(bottomRow(QRect(50, 820, 120, 40)));
    mBtnPrevious->setStyleSheet(wizardGreenButtonStyle());
    connect(mBtnPrevious, &QPushButton::clicked, this, &SeatManagerWindow::onBtnPreviousClicked);

    mBtnNext = new QPushButton(QStringLiteral("下一步"), mPanel);
    mBtnNext->setObjectName(QStringLiteral("btnNext"));
    mBtnNext->setGeometry(bottomRow(QRect(1190, 820, 120, 40)));
    mBtnNext->setStyleSheet(wizardGreenButtonStyle());
    connect(mBtnNext, &QPushButton::clicked, this, &SeatManagerWindow::onBtnNextClicked);

    // Shares its place with the team navigator and the clear button: it covers 580 to 780 across,
    // they cover 220 to 620 and 680 to 800. That works because setStep() shows the seat at steps 2
    // and 4 and the other two at step 3.
    mTeacherSeat = new TeacherSeat(mPanel);
    mTeacherSeat->setObjectName(QStringLiteral("teacherSeat"));
    mTeacherSeat->setGeometry(bottomRow(QRect(580, 815, 200, 60)));
    mTeacherSeat->hide();

    // The container lets setStep() show or hide both arrows and the label with one call. It and
    // its buttons are looked up by object name later without a null check in some places, so the
    // names must stay as they are.
    auto *navigator = new QWidget(mPanel);
    navigator->setObjectName(QStringLiteral("teamMemberPageContainer"));
    navigator->setGeometry(bottomRow(QRect(220, 815, 400, 60)));
    auto *previousTeam = new QPushButton(QStringLiteral("上一组  <"), navigator);
    previousTeam->setObjectName(QStringLiteral("btnPreviousTeam"));
    previousTeam->setGeometry(scaledRect(QRect(0, 0, 100, 60)));
    previousTeam->setStyleSheet(wizardFlatButtonStyle());
    auto *teamInfo = new QLabel(navigator);
    teamInfo->setObjectName(QStringLiteral("labelTeamInfo"));
    teamInfo->setGeometry(scaledRect(QRect(100, 0, 200, 60)));
    teamInfo->setAlignment(Qt::AlignCenter);
    teamInfo->setStyleSheet(QStringLiteral("QLabel { color: #333333; font: %1px \"Microsoft Yahei\"; }")
                                .arg(scaledFontPixelSize(18)));
    auto *nextTeam = new QPushButton(QStringLiteral(">  下一组"), navigator);
    nextTeam->setObjectName(QStringLiteral("btnNextTeam"));
    nextTeam->setGeometry(scaledRect(QRect(300, 0, 100, 60)));
    nextTeam->setStyleSheet(wizardFlatButtonStyle());
    connect(previousTeam, &QPushButton::clicked, this, &SeatManagerWindow::onPreviousTeamClicked);
    connect(nextTeam, &QPushButton::clicked, this, &SeatManagerWindow::onNextTeamClicked);
    navigator->hide();

    auto *clear = new QPushButton(QStringLiteral("重新选择"), mPanel);
    clear->setObjectName(QStringLiteral("btnClearTeamSelected"));
    clear->setGeometry(bottomRow(QRect(680, 820, 120, 40)));
    clear->setStyleSheet(wizardGreenButtonStyle());
    connect(clear, &QPushButton::clicked, this, &SeatManagerWindow::onClearTeamSelectedClicked);
    clear->hide();

    mBtnHelp = new QPushButton(QIcon(QStringLiteral(":/timages/ic_operate_help.png")),
                               QStringLiteral("查看操作说明"), mPanel);
    mBtnHelp->setObjectName(QStringLiteral("btnViewHelp"));
    mBtnHelp->setGeometry(bottomRow(QRect(880, 815, 180, 60)));
    mBtnHelp->setIconSize(QSize(30, 30));
    mBtnHelp->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color: #00BA7C; "
                       "font: %1px \"Microsoft Yahei\"; }")
            .arg(scaledFontPixelSize(20)));
    connect(mBtnHelp, &QPushButton::clicked, this, &SeatManagerWindow::onBtnViewHelpClicked);
    mBtnHelp->hide();

    // Keeps the next button in line with the member page while students are being picked. On
    // entering that step setStep() sets the button from isComplete(), because a signal sent
    // earlier would have been overridden.
    connect(mMemberSelectPage, &TeamMemberSelectPage::finished, mBtnNext, &QPushButton::setEnabled);
}

// Starts the wizard for one class and team type. The flow gets the class first, since the stored
// teams and the stored chart are looked up by it. Import starts at step 0 with the stored number
// of teams chosen; Modify goes directly to the last step with the stored chart.
void SeatManagerWindow::init(int operation, const QString &classGroupId, int teamType)
{
    mOperation = operation;
    mFlow->setClass(classGroupId, teamType);
    qDebug().noquote().nospace() << "SeatManagerWindow::init " << operation << " " << classGroupId << " "
                                 << teamType;
    setStep(0);

    if (operation == Import)
        mTeamCountPage->setCurrentTeamCount(mFlow->storedTeams().size());
    if (operation == Modify) {
        freeWorkingTeams();
        // The stored blocks belong to the cloud client and may not be kept, so the window works on
        // copies that it frees itself.
        for (const SeatGroup *group : mFlow->storedChart())
            mWorkingTeams.append(copySeatGroup(group, mServices.studentData));
        mTeamCount = mWorkingTeams.size();
        mTeamEditPage->setSeatGroups(mWorkingTeams, true);
        // The earlier pages have not been filled at this point; onBtnPreviousClicked() fills each
        // one from the working teams as the teacher goes back.
        setStep(4);
    }

    const QString title = wizardTitle(operation, teamType);
    setWindowTitle(title);
    if (auto *bar = mPanel->findChild<RoundTitleBar *>(QStringLiteral("title_bar")))
        bar->setCenterText(title);
}

// Brings the window into line with a step. The step's extras are hidden and the buttons reset
// first, and the switch then shows what this step needs, so it does not matter which step came
// before. Page contents must be ready beforehand, because step 3 reads isComplete() here.
void SeatManagerWindow::setStep(int step)
{
    mStep = step;
    for (int i = 0; i < mStepTips.size(); ++i)
        mStepTips.at(i)->setActive(i <= step);
    // The line right of the current step is already green: it leads to the step being worked on.
    for (int i = 0; i < mStepLines.size(); ++i)
        mStepLines.at(i)->setStyleSheet(i <= step ? QStringLiteral("QLabel { border: 1px dashed #00BA7C;}")
                                                  : QStringLiteral("QLabel { border: 1px dashed #DBDBDB;}"));

    QWidget *navigator = mPanel->findChild<QWidget *>(QStringLiteral("teamMemberPageContainer"));
    QWidget *clear = mPanel->findChild<QWidget *>(QStringLiteral("btnClearTeamSelected"));
    navigator->hide();
    clear->hide();
    mTeacherSeat->hide();
    mBtnHelp->hide();
    mBtnNext->setEnabled(true);
    mBtnPrevious->show();

    switch (step) {
    case 0:
        mBtnPrevious->hide();
        break;
    case 2:
        mTeacherSeat->show();
        break;
    case 3:
        navigator->show();
        clear->show();
        mBtnHelp->show();
        // Overrides the enabling above: a member page that is already complete can be left at
        // once, an incomplete one has to report finished first.
        mBtnNext->setEnabled(mMemberSelectPage->isComplete());
        break;
    case 4:
        mBtnHelp->show();
        mTeacherSeat->show();
        // The caption is not reset by the other steps; onBtnPreviousClicked() puts "下一步" back.
        mBtnNext->setText(QStringLiteral("提交"));
        break;
    default:
        break;
    }
    mPages->setCurrentIndex(step);
}

// Looks at the working teams, so submit() has to refresh them from the edit page before calling
// this. The number returned counts from 1, with 0 for a complete chart, and goes into the message
// without adding 1.
bool SeatManagerWindow::checkTeams()
{
    bool leaderMissing = false;
    const int n = SeatTeamSync::firstIncompleteTeam(mWorkingTeams, &leaderMissing);
    if (n == 0)
        return true;
    const QString text =
        leaderMissing ? QStringLiteral("第%1组未设置组长") : QStringLiteral("第%1组未设置组员");
    ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"), text.arg(n));
    return false;
}

// Moves on from the current step. The step changes only at the end of each branch's work, so a
// refused check leaves the teacher on the same page with its entries.
void SeatManagerWindow::onBtnNextClicked()
{
    switch (mStep) {
    case 0:
        nextFromTeamCount();
        break;
    case 1:
        mSeatEditPage->setDeskLayout(mMemberCountPage->deskStyle(), mMemberCountPage->rowCount(),
                                     mMemberCountPage->columnCount(), mMemberCountPage->memberCount());
        setStep(2);
        break;
    case 2:
        // Goes to step 3 by itself once the teams are built, and stays at step 2 when there are no
        // desks.
        buildWorkingTeams();
        break;
    case 3:
        if (!checkTeams())
            return;
        mTeamEditPage->setSeatGroups(mWorkingTeams, false);
        setStep(4);
        break;
    case 4:
        submit();
        break;
    default:
        break;
    }
}

// As many teams as students is still accepted: with 40 students, 40 teams pass and 41 are refused.
// mTeamCount keeps the refused number until the next press reads the page again.
void SeatManagerWindow::nextFromTeamCount()
{
    mTeamCount = mTeamCountPage->teamCount;
    if (mServices.studentData.students.size() < mTeamCount) {
        ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("当前选择的小组个数超过了班级学生人数，请重新选择"));
        return;
    }
    mMemberCountPage->setMinimumMemberCount(studentsPerTeam(mServices.studentData, mTeamCount));
    if (mOperation == Import) {
        // Starts at 1, so an empty stored list still gives a usable size. Stored teams of 5, 7 and
        // 6 members preselect 7.
        int largest = 1;
        for (const Team &team : mFlow->storedTeams())
            largest = std::max(largest, int(team.members.size()));
        mMemberCountPage->setMemberCount(largest);
    }
    setStep(1);
}

// Makes one block per team from the desk layout and fills it according to the operation: Import
// seats the stored teams, Modify carries over the teams worked on so far, and other blocks start
// empty with a numbered name. With Import, 4 stored teams and 6 chosen, the first four are seated
// and the others become "5组" and "6组".
void SeatManagerWindow::buildWorkingTeams()
{
    mMemberSelectPage->clearSelection();
    mMemberSelectPage->resetFilters();

    QList<SeatGroup *> old;
    if (mOperation == Modify) {
        // The old teams lend their members to the new blocks; the page lets go of them first.
        mMemberSelectPage->showTeam(nullptr, 0);
        // The blocks change hands here: clearing the list deletes none of them, and old has to
        // free them on both ways out.
        old = mWorkingTeams;
        mWorkingTeams.clear();
    } else {
        // Without Modify, passing the desk step again discards the members chosen before.
        freeWorkingTeams();
    }
    const QList<Team> stored = mOperation == Import ? mFlow->storedTeams() : QList<Team>();

    QList<int> seated;
    for (int i = 0; i < mTeamCount; ++i) {
        SeatGroup *block = mSeatEditPage->createSeatGroup();
        if (!block) {
            // The desk step always has desks; without them there is no team to fill.
            qWarning() << "SeatManagerWindow: no desks to build the teams from";
            // The blocks built so far stay in mWorkingTeams, which frees them later; the step does
            // not change.
            freeGroups(old);
            return;
        }
        if (mOperation == Import && i < stored.size())
            seated += SeatTeamSync::seatStoredTeam(block, stored.at(i));
        else if (mOperation == Modify && i < old.size())
            seated += SeatTeamSync::carryOverSeats(block, old.at(i));
        else
            block->name = QStringLiteral("%1组").arg(i + 1);
        mWorkingTeams.append(block);
    }
    // Has to wait for the end of the loop, because each pass still reads its old team. When fewer
    // teams are chosen than before, the surplus ones go here and their students are missing from
    // seated, so they count as free again.
    freeGroups(old);

    // Tells the page about the seated students of the whole chart, not just of the team it shows
    // next. setStep() comes last, as it asks the page whether it is complete.
    mMemberSelectPage->setSelectedStudents(seated);
    showTeamAt(0);
    setStep(3);
}

// Makes one team the current one on the member page. The index is stored first because the label
// reads it. An index outside the list, as with an empty chart, shows no team, since value() then
// gives a null pointer.
void SeatManagerWindow::showTeamAt(int index)
{
    mCurrentTeamIndex = index;
    updateTeamLabel();
    mMemberSelectPage->showTeam(mWorkingTeams.value(index), mTeamCount);
    auto *previousTeam = mPanel->findChild<QPushButton *>(QStringLiteral("btnPreviousTeam"));
    auto *nextTeam = mPanel->findChild<QPushButton *>(QStringLiteral("btnNextTeam"));
    previousTeam->setEnabled(index > 0);
    // Off at the last team: with 6 teams, index 5 gives 6 < 6.
    nextTeam->setEnabled(index + 1 < mTeamCount);
}

void SeatManagerWindow::updateTeamLabel()
{
    // The index counts from 0 and the text from 1: index 2 of 6 reads "第3组/共6组".
    if (auto *label = mPanel->findChild<QLabel *>(QStringLiteral("labelTeamInfo")))
        label->setText(QStringLiteral("第%1组/共%2组").arg(mCurrentTeamIndex + 1).arg(mTeamCount));
}

// Goes back one step. Modify entered at the last step, so its pages are refilled on the way; in
// the other operations they still hold what was entered, except for the member page after a
// submission.
void SeatManagerWindow::onBtnPreviousClicked()
{
    const int target = mStep - 1;
    if (target < 0)
        return;
    // Finishes a name still being typed before refillMemberPage() takes the teams from the edit
    // page.
    if (mStep == 4)
        mTeamEditPage->commitNameEdit();
    if (mOperation == Modify)
        refillPage(target);
    else if (target == 3 && mSubmitted)
        // A submission replaced the teams the member page was showing: it shows the chart's teams.
        refillMemberPage();
    // Comes after the refill, because entering step 3 enables the next button according to the
    // refilled page.
    setStep(target);
    mBtnNext->setText(QStringLiteral("下一步"));
}

// Sets up an earlier page from the working teams, for a chart that did not pass through that page.
void SeatManagerWindow::refillPage(int target)
{
    switch (target) {
    case 0:
        mTeamCountPage->setCurrentTeamCount(mWorkingTeams.size());
        break;
    case 1: {
        // With no teams the page keeps the minimum it has.
        if (!mWorkingTeams.isEmpty())
            mMemberCountPage->setMinimumMemberCount(
                studentsPerTeam(mServices.studentData, mWorkingTeams.size()));
        int largest = 1;
        // Counts desks and not students, so that empty desks are kept: a team with 6 desks and 4
        // students counts as 6. Import counts members instead, because it starts from the stored
        // team records.
        for (const SeatGroup *group : qAsConst(mWorkingTeams))
            largest = std::max(largest, int(group->desks.size()));
        mMemberCountPage->setMemberCount(largest);
        break;
    }
    case 2:
        // The first team's block stands for the layout of the whole chart; with no teams this is a
        // null pointer.
        mSeatEditPage->setTemplateGroup(mWorkingTeams.value(0));
        break;
    case 3:
        refillMemberPage();
        break;
    default:
        break;
    }
}

// Replaces the working teams with the edit page's current ones and rebuilds the member page's
// selection from the occupied desks, so that changes made on the last step are seen when going
// back.
void SeatManagerWindow::refillMemberPage()
{
    mMemberSelectPage->resetFilters();
    mMemberSelectPage->clearSelection();
    // Also makes the member page drop its team; the edit page must not depend on these blocks, as
    // it is asked for its teams right after.
    freeWorkingTeams();
    mWorkingTeams = mTeamEditPage->seatGroups();
    mTeamCount = mWorkingTeams.size();
    QList<int> seated;
    for (const SeatGroup *group : qAsConst(mWorkingTeams)) {
        for (const SeatDesk *desk : group->desks) {
            if (desk->student)
                seated.append(desk->student->sid);
        }
    }
    mMemberSelectPage->setSelectedStudents(seated);
    showTeamAt(0);
    // The member page matches the chart again, so outside Modify no further refill is needed until
    // the next submission.
    mSubmitted = false;
}

// A team that has members needs a leader before the next one is shown. An empty team may be passed
// over for now; checkTeams() looks at the whole chart when the step is left.
void SeatManagerWindow::onNextTeamClicked()
{
    SeatGroup *shown = mWorkingTeams.value(mCurrentTeamIndex);
    if (SeatTeamSync::hasMembers(shown) && !SeatTeamSync::hasLeader(shown)) {
        ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("请设置组长"));
        return;
    }
    if (mCurrentTeamIndex + 1 >= mTeamCount)
        return;
    mMemberSelectPage->resetFilters();
    showTeamAt(mCurrentTeamIndex + 1);
}

// Asks for no leader, unlike the way forward, so the teacher can go back and correct an earlier
// team first.
void SeatManagerWindow::onPreviousTeamClicked()
{
    if (mCurrentTeamIndex <= 0)
        return;
    mMemberSelectPage->resetFilters();
    showTeamAt(mCurrentTeamIndex - 1);
}

void SeatManagerWindow::onClearTeamSelectedClicked()
{
    const int answer =
        ModalQuestion::ask(this, QMessageBox::Warning, QStringLiteral("提示"),
                           QStringLiteral("将清除当前所有选好的小组成员，需要您全部重新选择，是否继续？"),
                           QMessageBox::Yes | QMessageBox::No);
    // Whatever else comes back, including a box that went away without an answer, leaves the teams
    // as they are.
    if (answer != QMessageBox::Yes)
        return;
    mMemberSelectPage->clearSelection();
    mMemberSelectPage->resetFilters();
    for (SeatGroup *group : qAsConst(mWorkingTeams)) {
        for (SeatDesk *desk : group->desks) {
            // The desk owns its student, so the object is deleted and the pointer cleared
            // together. The desks and the team names stay; only the seating and the roles go.
            delete desk->student;
            desk->student = nullptr;
            desk->role = 0;
        }
    }
    // Shows the first team anew, so that the page reads the emptied desks and not the students
    // just deleted.
    showTeamAt(0);
}

// Help exists for the two steps at which setStep() shows the button; at another step nothing is
// created.
void SeatManagerWindow::onBtnViewHelpClicked()
{
    MaskWidget *tip = nullptr;
    if (mStep == 3)
        tip = new TeamMemberSelectHelpTip(mPanel);
    else if (mStep == 4)
        tip = new TeamEditHelpTip(mPanel);
    if (!tip)
        return;
    tip->setObjectName(QStringLiteral("helpTip"));
    // Covers the whole panel and is raised above its siblings, buttons included. As a child of the
    // panel it is deleted with it at the latest.
    tip->setGeometry(0, 0, mPanel->width(), mPanel->height());
    tip->showAnimation();
    tip->raise();
}

// Closes without the question that onCloseClicked() asks. It can run while one of the window's
// message boxes is still open.
void SeatManagerWindow::onLogout()
{
    close();
}

// Only the title bar's close button asks; the calls to close() after a logout or an upload go
// through directly.
void SeatManagerWindow::onCloseClicked()
{
    const int answer =
        ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("确定退出小组和座次表管理？"), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        close();
}

void SeatManagerWindow::freeWorkingTeams()
{
    // The member page and its seat block point into the working teams.
    if (mMemberSelectPage && mMemberSelectPage->currentTeam())
        mMemberSelectPage->showTeam(nullptr, 0);
    freeGroups(mWorkingTeams);
}

// Empties the caller's list as well, so no deleted block stays reachable through it and a second
// call does nothing.
void SeatManagerWindow::freeGroups(QList<SeatGroup *> &groups)
{
    for (SeatGroup *group : qAsConst(groups))
        freeSeatGroup(group);
    groups.clear();
}

// ---- Submission ---------------------------------------------------------------------------------

void SeatManagerWindow::submit()
{
    mTeamEditPage->commitNameEdit();
    // seatGroups() is called twice on purpose: each result is freed by a different owner. This one
    // goes to the flow, while the one below stays with the window for the checks and for going
    // back.
    QList<SeatGroup *> chart = mTeamEditPage->seatGroups();
    freeWorkingTeams();
    mWorkingTeams = mTeamEditPage->seatGroups();
    // Set before the checks, because the member page's teams are already replaced even if the
    // chart is then refused.
    mSubmitted = true;

    if (chart.isEmpty()) {
        ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("座次表中没有小组，无法提交"));
        return;
    }
    if (!checkTeams()) {
        // The flow has not taken the chart yet, so it is freed here; after submit() it must not be
        // touched.
        freeGroups(chart);
        return;
    }
    // Shown before the flow starts, so that an early failure finds the dialog and can close it.
    showProgress();
    mFlow->submit(chart);
}

// Reports why the chain stopped. The modal progress dialog goes first, so that it does not stay up
// with the error box. With over false the wizard remains on the last step, where "提交" starts
// another try.
void SeatManagerWindow::onSubmitFailed(const QString &text, bool over)
{
    closeProgress();
    const int shown = ModalQuestion::ask(this, QMessageBox::Critical, QStringLiteral("错误"), text);
    // A logout may have closed the window while the box was up.
    if (over && shown != ModalQuestion::Gone)
        close();
}

// The chart is stored, so the wizard closes once the message is read, unless it has already gone
// in the meantime.
void SeatManagerWindow::onUploaded()
{
    closeProgress();
    const int shown = ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                                         QStringLiteral("座次表数据上传完成"));
    if (shown != ModalQuestion::Gone)
        close();
}

// The edit page keeps its chart, so after logging in the teacher can press "提交" again; the flow
// then reads the team list before it sends anything.
void SeatManagerWindow::onSessionLost()
{
    // The teacher logs in again on top of the wizard, which stays for another try.
    closeProgress();
    auto *login = new LoginWindow(mServices, false, true, nullptr);
    login->fillDefaultAccount();
    // Changing the window flags hides a widget in Qt, so show() has to come after this.
    login->setWindowFlags(login->windowFlags() | Qt::WindowStaysOnTopHint);
    login->show();
}

void SeatManagerWindow::showProgress()
{
    closeProgress();
    mProgress = new ProgressDialog(this, Qt::FramelessWindowHint);
    mProgress->setObjectName(QStringLiteral("submitProgress"));
    // Blocks the wizard while the requests run, so that a second submission or a step back cannot
    // cut into the chain. There is no cancel button, as the flow has no way to stop halfway.
    mProgress->setModal(true);
    mProgress->setCancelButtonVisible(false);
    mProgress->setText(QStringLiteral("正在提交小组座次表配置"));
    mProgress->show();
}

// May be called when no dialog is open, as the destructor and showProgress() do. The pointer is
// cleared at once although the dialog itself is deleted later by the event loop.
void SeatManagerWindow::closeProgress()
{
    if (!mProgress)
        return;
    mProgress->close();
    mProgress->deleteLater();
    mProgress = nullptr;
}

// Null while no submission is in progress.
ProgressDialog *SeatManagerWindow::progressDialog() const
{
    return mProgress.data();
}
