/*
 * Watches events through one application-wide filter: a top-level window without a role is given
 * one when shown, and a fixed-size one has its size pinned on Show and Resize. The filter reads
 * the events and never consumes them. Both jobs need the native window, so windows without one are
 * passed over.
 */
#include "foundation/windowroles.h"

#include "platform/windowcontrol.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void WindowRoles::install()
{
    static WindowRoles *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new WindowRoles(qApp);
    qApp->installEventFilter(filter);
}

QString WindowRoles::roleOf(const QWidget *window)
{
    QString role = QString::fromLatin1(window->metaObject()->className());
    if (!window->objectName().isEmpty() && window->objectName() != role)
        role += QLatin1Char('#') + window->objectName();
    return role;
}

bool WindowRoles::hasFixedSize(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize() ||
           window->windowFlags().testFlag(Qt::FramelessWindowHint) ||
           window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

bool WindowRoles::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Resize) || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    // winId() would create a native window where there is none, so only created ones go on.
    if (!window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    // Menus and tool tips are not the window manager's.
    const Qt::WindowType kind = window->windowType();
    if (kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::Desktop || kind == Qt::SplashScreen)
        return false;
    if (type == QEvent::Show && window->windowRole().isEmpty()) {
        window->setWindowRole(roleOf(window));
        WindowControl::setRole(window->windowHandle(), window->windowRole().toUtf8());
    }
    if (!hasFixedSize(window))
        return false;
    // The toolkit writes its own hints when it maps the window, after this event: pinned again
    // once that is done.
    pinSize(window);
    // With the window as context the call is dropped if the window is deleted first.
    if (type == QEvent::Show)
        QTimer::singleShot(0, window, [window] { pinSize(window); });
    return false;
}

void WindowRoles::pinSize(QWidget *window)
{
    // The size is handed over in device pixels: 400x300 at a ratio of 1.5 is pinned as 600x450.
    const qreal ratio = window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
    WindowControl::setFixedSizeHints(quint32(window->winId()), window->size() * ratio);
}
