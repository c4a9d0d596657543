#include "activities/activitieshooks.h"

#include "activities/tattencewindow.h"
#include "shell/shellhooks.h"
#include "shell/tmainwindow.h"

void ActivitiesHooks::install()
{
    ShellHooks::openAttendance = [](TMainWindow *panel) -> QWidget * {
        auto *window = new TAttenceWindow(nullptr);
        QObject::connect(panel, &TMainWindow::close_old_win, window, &QWidget::close);
        return window;
    };
}
