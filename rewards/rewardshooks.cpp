/*
 * Fills the function hooks through which the roster and the class tests open badge windows, so
 * that neither has to include this folder's classes. The roster's hooks create a picker, connect
 * its choice and show it on the panel; the test hooks create a window and return it unshown.
 * Running it again merely assigns the same functions anew.
 */
#include "rewards/rewardshooks.h"

#include "quiz/exambadgehooks.h"
#include "rewards/badgeselector.h"
#include "rewards/texambadgeissuewindow.h"
#include "roster/rosterrewardhooks.h"
#include "roster/studentmainwindow.h"

namespace {

// Lays the picker over the whole panel and hands its choice to the roster.
void showRosterPicker(StudentMainWindow *roster, BadgeSelector *picker, QWidget *panel)
{
    QObject::connect(picker, &BadgeSelector::badge_selected, roster, &StudentMainWindow::onBadgeSelected);
    picker->setGeometry(0, 0, panel->width(), panel->height());
    picker->showAnimation();
}

} // namespace

void RewardsHooks::install()
{
    // Captures nothing: what the hook needs comes in as arguments, so it can outlive install().
    RosterRewardHooks::openStudentBadgePicker = [](StudentMainWindow *roster, const QList<int> &students,
                                                   QWidget *panel) {
        showRosterPicker(roster, new BadgeSelector(students, panel), panel);
    };
    RosterRewardHooks::openTeamBadgePicker = [](StudentMainWindow *roster, const QList<Team> &teams,
                                                QWidget *panel) {
        showRosterPicker(roster, new BadgeSelector(teams, panel), panel);
    };
    // The return type is spelled out because the hook hands back a plain QWidget, not the derived
    // type.
    ExamBadgeHooks::createForPaper = [](const QList<ExamPaperQuestion> &questions,
                                        const QList<ExamRecordQuestion> &answers) -> QWidget * {
        return new TExamBadgeIssueWindow(questions, answers, nullptr);
    };
    ExamBadgeHooks::createForQuestionBank = [](const QList<TikuQuestion> &questions,
                                               const QList<ExamRecordQuestion> &answers) -> QWidget * {
        return new TExamBadgeIssueWindow(questions, answers, nullptr);
    };
}
