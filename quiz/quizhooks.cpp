#include "quiz/quizhooks.h"

#include "quiz/tgroupwindowmgr.h"
#include "quiz/texamprocessor.h"
#include "roster/groupselector.h"
#include "shell/shellhooks.h"
#include "shell/tmainwindow.h"

namespace {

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

} // namespace

void QuizHooks::install()
{
    ShellHooks::contractTeamScores = [] { TGroupWindowMgr::instance()->Contract(); };
    ShellHooks::resetTeamScores = [] { TGroupWindowMgr::instance()->reset(); };
    GroupSelector::teamScorePanel = [](const QList<TeamInfo *> &teams) {
        TGroupWindowMgr::instance()->setData(teams);
    };
    ShellHooks::createPaperExam = &createPaperExamProcessor;
    ShellHooks::showPaperList = [](QObject *processor, int y) {
        if (auto *exam = qobject_cast<TExamProcessor *>(processor))
            exam->showPaperList(y);
    };
}
