#include "quiz/quizfeatures.h"

#include "foundation/progressdialog.h"
#include "quiz/examlistwindow.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/teamscoreboard.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texamprocessor.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tgroupwindowmgr.h"
#include "quiz/tresultwindow.h"
#include "quiz/ttestprocessor.h"
#include "quiz/tteststartwindow.h"
#include "roster/rosterteamscores.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"

namespace {

void openQuickQuestionFor(TMainWindow *panel)
{
    auto *processor = new TTestProcessor(nullptr);
    QObject::connect(panel, &TMainWindow::close_old_win, processor, &TTestProcessor::onExit);
    QObject::connect(panel, &TMainWindow::close_all, processor, &TTestProcessor::onExit);
    processor->showWindows();
}

// The paper class test of the panel's class-test tile, kept by the panel.
QObject *createPaperExamProcessor(TMainWindow *panel)
{
    auto *processor = new TExamProcessor(panel);
    QObject::connect(processor, &TExamProcessor::paper_selected, panel, &TMainWindow::onHide);
    QObject::connect(panel, &TMainWindow::hide_main, processor, &TExamProcessor::hideAll);
    QObject::connect(panel, &TMainWindow::close_all, processor, &TExamProcessor::onExit);
    QObject::connect(panel, &TMainWindow::close_old_win, processor, &TExamProcessor::onExit);
    return processor;
}

class TeamScores : public TeamScorePanel
{
public:
    void contract() override { TGroupWindowMgr::instance()->Contract(); }
    void reset() override { TGroupWindowMgr::instance()->reset(); }
};

// The roster's team totals go to the same panel.
class TeamTotals : public RosterTeamScores
{
public:
    void showTotals(const QList<TeamInfo *> &teams) override { TGroupWindowMgr::instance()->setData(teams); }
};

class PaperExam : public PaperClassTest
{
public:
    QObject *create(TMainWindow &panel) override { return createPaperExamProcessor(&panel); }
    void showPaperList(QObject *processor, int y) override
    {
        if (auto *exam = qobject_cast<TExamProcessor *>(processor))
            exam->showPaperList(y);
    }
};

// The quick question's team points go to the program's team-score side panel.
class TeamScorePanelBoard : public TeamScoreBoard
{
public:
    void setData(const QList<TeamInfo *> &teams) override { TGroupWindowMgr::instance()->setData(teams); }
    void expand() override { TGroupWindowMgr::instance()->Expand(); }
    void clearCurrentScores() override { TGroupWindowMgr::instance()->clearCurrentScores(); }
    void addScore(int sid, int delta) override { TGroupWindowMgr::instance()->addScore(sid, delta); }
    void commitScores(const QString &mode) override { TGroupWindowMgr::instance()->commitScores(mode); }
};

void installTeamScores(FeatureRegistry &registry)
{
    registry.provide<TeamScorePanel>(std::make_unique<TeamScores>());
    registry.provide<RosterTeamScores>(std::make_unique<TeamTotals>());
    static TeamScorePanelBoard board;
    TeamScoreBoard::setPanel(&board);
}

// The question-bank paper list, closed with the panel's other feature windows.
void openQuestionBankListFor(TMainWindow *panel)
{
    auto *window = new ExamListWindow(nullptr);
    QObject::connect(panel, &TMainWindow::close_old_win, window, &QWidget::close);
    window->show();
}

} // namespace

void QuizFeatures::install(FeatureRegistry &registry)
{
    installTeamScores(registry);
    registry.provide<PaperClassTest>(std::make_unique<PaperExam>());

    FeatureEntry quickQuestion;
    quickQuestion.id = FeatureId::kQuickQuestion;
    quickQuestion.checks = FeatureChecks().station().loggedIn().cards().exclusive();
    quickQuestion.placement = FeatureEntry::Placement::SelfHidingPanel;
    quickQuestion.open = [](const FeatureContext &context) -> QWidget * {
        openQuickQuestionFor(&context.panel);
        return nullptr;
    };
    registry.add(std::move(quickQuestion));

    // The class test from the question bank; the settings may choose the panel's paper test instead.
    FeatureEntry classTest;
    classTest.id = FeatureId::kClassTest;
    classTest.checks = FeatureChecks().loggedIn().cards().exclusive();
    classTest.placement = FeatureEntry::Placement::SelfHidingPanel;
    classTest.open = [](const FeatureContext &context) -> QWidget * {
        openQuestionBankListFor(&context.panel);
        return nullptr;
    };
    registry.add(std::move(classTest));
}
