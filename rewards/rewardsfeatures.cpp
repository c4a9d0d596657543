/*
 * Builds the reward windows that the roster and the class tests ask for, and registers them behind
 * two interfaces, so that callers need not know the concrete classes. A call arrives at an
 * interface object, the matching widget is created, and it is either laid over the given panel,
 * shown as it is, or returned to the caller. Where the roster must react, the widget's signals are
 * connected to it before the widget is handed over. The interface objects hold no state of their
 * own: services, students and panel come with the call.
 */
#include "rewards/rewardsfeatures.h"

#include "foundation/mymenu.h"
#include "quiz/exambadgewindows.h"
#include "rewards/badgedetailwindow.h"
#include "rewards/badgelimitwidget.h"
#include "rewards/badgeselector.h"
#include "rewards/helpselector.h"
#include "rewards/petruleview.h"
#include "rewards/petview.h"
#include "rewards/petviewpage.h"
#include "rewards/texambadgeissuewindow.h"
#include "roster/rosterrewards.h"
#include "roster/roundbottombar.h"
#include "roster/studentmainwindow.h"
#include "shell/featureregistry.h"

namespace {

// Lays the picker over the whole panel and hands its choice to the roster.
void showRosterPicker(StudentMainWindow *roster, BadgeSelector *picker, QWidget *panel)
{
    // Connected before the picker appears, so that no choice can be made without a receiver.
    QObject::connect(picker, &BadgeSelector::badge_selected, roster, &StudentMainWindow::onBadgeSelected);
    // The size is read from the panel once; nothing here follows a later resize of the panel.
    picker->setGeometry(0, 0, panel->width(), panel->height());
    picker->showAnimation();
}

// The history in the roster's place: back, minimise and close act on the roster.
QWidget *openRosterHistory(StudentMainWindow *roster, int width, int height)
{
    // Without a parent the history belongs to nobody yet: whoever receives the returned pointer
    // has to place it and see to its lifetime.
    auto *history = new BadgeDetailWindow(roster->services(), width, height, nullptr);
    QObject::connect(history, &BadgeDetailWindow::back, roster, &StudentMainWindow::onBadgeDetailBack);
    QObject::connect(history, &BadgeDetailWindow::minimized, roster, &StudentMainWindow::onMiniClicked);
    QObject::connect(history, &BadgeDetailWindow::closed, roster, &StudentMainWindow::onCloseClicked);
    return history;
}

void openRosterHelp(const FeatureServices &services, bool petMode, QWidget *panel)
{
    // A child of the panel, so it goes with the panel at the latest. It reports nothing back,
    // hence no connection to the roster.
    auto *help = new HelpSelector(services, petMode, panel);
    help->setGeometry(0, 0, panel->width(), panel->height());
    help->showAnimation();
}

// The pet page on the roster's inner panel, its selection and level-up wait wired to the roster.
RosterPetPage *createRosterPetPage(StudentMainWindow *roster, QWidget *panel)
{
    auto *page = new PetView(roster->services(), panel);
    QObject::connect(page, &PetView::all_selected, roster->bottomBar(), &RoundBottomBar::updateAllSelected);
    QObject::connect(page, &PetView::select_count_changed, roster->bottomBar(),
                     &RoundBottomBar::updateSelectedCount);
    // The slot has several overloads; qOverload picks the one that takes student ids, as the
    // signal's arguments alone cannot name it.
    QObject::connect(page, &PetView::students_selected, roster,
                     qOverload<QList<int>>(&StudentMainWindow::onWillBadgeToStudents));
    QObject::connect(page, &PetView::wait_play_animation, roster, &StudentMainWindow::onWaitHideCelebrate);
    return new PetViewPage(page);
}

class RosterBadgeWindows : public RosterRewards
{
public:
    void openStudentBadgePicker(StudentMainWindow *roster, const QList<int> &students,
                                QWidget *panel) override
    {
        // The type of the list, students here and teams below, selects the BadgeSelector
        // constructor; everything after that is shared.
        showRosterPicker(roster, new BadgeSelector(roster->services(), students, panel), panel);
    }
    void openTeamBadgePicker(StudentMainWindow *roster, const QList<Team> &teams, QWidget *panel) override
    {
        showRosterPicker(roster, new BadgeSelector(roster->services(), teams, panel), panel);
    }
    QWidget *openBadgeHistory(StudentMainWindow *roster, int width, int height) override
    {
        return openRosterHistory(roster, width, height);
    }
    void openBadgeLimit(const FeatureServices &services, QWidget *panel) override
    {
        (new BadgeLimitWidget(services, panel->width(), panel->height(), panel))->show();
    }
    void openScoreHelp(const FeatureServices &services, bool petMode, QWidget *panel) override
    {
        openRosterHelp(services, petMode, panel);
    }
    void openPetRules(const FeatureServices &services) override
    {
        (new PetRuleView(services, nullptr))->show();
    }
    RosterPetPage *createPetPage(StudentMainWindow *roster, QWidget *panel) override
    {
        return createRosterPetPage(roster, panel);
    }
};

class ExamBadgeIssueWindows : public ExamBadgeWindows
{
public:
    QWidget *createForPaper(const FeatureServices &services, const QList<ExamPaperQuestion> &questions,
                            const QList<ExamRecordQuestion> &answers) override
    {
        // No parent is given, but the window deletes itself when closed, so the caller must not
        // keep a plain pointer past that.
        return new TExamBadgeIssueWindow(services, questions, answers, nullptr);
    }
    QWidget *createForQuestionBank(const FeatureServices &services, const QList<TikuQuestion> &questions,
                                   const QList<ExamRecordQuestion> &answers) override
    {
        return new TExamBadgeIssueWindow(services, questions, answers, nullptr);
    }
};

} // namespace

void RewardsFeatures::install(FeatureRegistry &registry)
{
    // Registered under the interface type, not the concrete one: a lookup has to ask for
    // RosterRewards. The unique_ptr gives the object away for good.
    registry.provide<RosterRewards>(std::make_unique<RosterBadgeWindows>());
    registry.provide<ExamBadgeWindows>(std::make_unique<ExamBadgeIssueWindows>());
}
