/*
 * Fills the shell's group competition hook with a function that builds the window and connects its
 * closing to the panel's close_old_win and close_all signals.
 */
#include "activities/activitieshooks.h"

#include "activities/tgroupcompete.h"
#include "shell/shellhooks.h"
#include "shell/tmainwindow.h"

void ActivitiesHooks::install()
{
    ShellHooks::openGroupCompete = [](TMainWindow *panel) -> QWidget * {
        auto *compete = new TGroupCompete(nullptr);
        QObject::connect(panel, &TMainWindow::close_old_win, compete, &QWidget::close);
        QObject::connect(panel, &TMainWindow::close_all, compete, &TGroupCompete::onCloseClicked);
        return compete;
    };
}
