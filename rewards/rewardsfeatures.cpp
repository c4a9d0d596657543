#include "rewards/rewardsfeatures.h"

#include "foundation/mymenu.h"
#include "quiz/exambadgehooks.h"
#include "rewards/badgedetailwindow.h"
#include "rewards/badgelimitwidget.h"
#include "rewards/badgeselector.h"
#include "rewards/helpselector.h"
#include "rewards/petruleview.h"
#include "rewards/petview.h"
#include "rewards/petviewpage.h"
#include "rewards/texambadgeissuewindow.h"
#include "roster/rosterrewardhooks.h"
#include "roster/roundbottombar.h"
#include "roster/studentmainwindow.h"

namespace {

// Lays the picker over the whole panel and hands its choice to the roster.
void showRosterPicker(StudentMainWindow *roster, BadgeSelector *picker, QWidget *panel)
{
    QObject::connect(picker, &BadgeSelector::badge_selected, roster, &StudentMainWindow::onBadgeSelected);
    picker->setGeometry(0, 0, panel->width(), panel->height());
    picker->showAnimation();
}

// The history in the roster's place: back, minimise and close act on the roster.
QWidget *openRosterHistory(StudentMainWindow *roster, int width, int height)
{
    auto *history = new BadgeDetailWindow(width, height, nullptr);
    QObject::connect(history, &BadgeDetailWindow::back, roster, &StudentMainWindow::onBadgeDetailBack);
    QObject::connect(history, &BadgeDetailWindow::minimized, roster, &StudentMainWindow::onMiniClicked);
    QObject::connect(history, &BadgeDetailWindow::closed, roster, &StudentMainWindow::onCloseClicked);
    return history;
}

void openRosterHelp(bool petMode, QWidget *panel)
{
    auto *help = new HelpSelector(petMode, panel);
    help->setGeometry(0, 0, panel->width(), panel->height());
    help->showAnimation();
}

// The pet page on the roster's inner panel, its selection and level-up wait wired to the roster.
RosterPetPage *createRosterPetPage(StudentMainWindow *roster, QWidget *panel)
{
    auto *page = new PetView(panel);
    QObject::connect(page, &PetView::all_selected, roster->bottomBar(), &RoundBottomBar::updateAllSelected);
    QObject::connect(page, &PetView::select_count_changed, roster->bottomBar(),
                     &RoundBottomBar::updateSelectedCount);
    QObject::connect(page, &PetView::students_selected, roster,
                     qOverload<QList<int>>(&StudentMainWindow::onWillBadgeToStudents));
    QObject::connect(page, &PetView::wait_play_animation, roster, &StudentMainWindow::onWaitHideCelebrate);
    return new PetViewPage(page);
}

} // namespace

void RewardsFeatures::install(FeatureRegistry &)
{
    RosterRewardHooks::openStudentBadgePicker = [](StudentMainWindow *roster, const QList<int> &students,
                                                   QWidget *panel) {
        showRosterPicker(roster, new BadgeSelector(students, panel), panel);
    };
    RosterRewardHooks::openTeamBadgePicker = [](StudentMainWindow *roster, const QList<Team> &teams,
                                                QWidget *panel) {
        showRosterPicker(roster, new BadgeSelector(teams, panel), panel);
    };
    RosterRewardHooks::openBadgeHistory = [](StudentMainWindow *roster, int width, int height) {
        return openRosterHistory(roster, width, height);
    };
    RosterRewardHooks::openBadgeLimit = [](QWidget *panel) {
        (new BadgeLimitWidget(panel->width(), panel->height(), panel))->show();
    };
    RosterRewardHooks::openScoreHelp = [](bool petMode, QWidget *panel) { openRosterHelp(petMode, panel); };
    RosterRewardHooks::openPetRules = [] { (new PetRuleView(nullptr))->show(); };
    RosterRewardHooks::createPetPage = createRosterPetPage;
    ExamBadgeHooks::createForPaper = [](const QList<ExamPaperQuestion> &questions,
                                        const QList<ExamRecordQuestion> &answers) -> QWidget * {
        return new TExamBadgeIssueWindow(questions, answers, nullptr);
    };
    ExamBadgeHooks::createForQuestionBank = [](const QList<TikuQuestion> &questions,
                                               const QList<ExamRecordQuestion> &answers) -> QWidget * {
        return new TExamBadgeIssueWindow(questions, answers, nullptr);
    };
}
