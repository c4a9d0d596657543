#include "quiz/quizhooks.h"

#include "quiz/ttestprocessor.h"
#include "shell/shellhooks.h"
#include "shell/tmainwindow.h"

namespace {

void openQuickQuestionFor(TMainWindow *panel)
{
    auto *processor = new TTestProcessor(nullptr);
    QObject::connect(panel, &TMainWindow::close_old_win, processor, &TTestProcessor::onExit);
    QObject::connect(panel, &TMainWindow::close_all, processor, &TTestProcessor::onExit);
    processor->showWindows();
}

} // namespace

void QuizHooks::install()
{
    ShellHooks::openQuickQuestion = [](TMainWindow *panel) { openQuickQuestionFor(panel); };
}
