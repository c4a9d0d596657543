#include "foundation/askedwindow.h"

#include "platform/windowcontrol.h"

#include <QWidget>

namespace AskedWindow {

void show(QWidget *window)
{
    if (!window)
        return;
    const bool wasOpen = window->isVisible();
    window->show();
    const quint32 id = quint32(window->winId());
    if (wasOpen)
        WindowControl::moveToCurrentDesktop(id);
    window->raise();
    window->activateWindow();
    // As a pager asks: honoured whichever program is in front.
    WindowControl::switchToWindow(id);
}

} // namespace AskedWindow
