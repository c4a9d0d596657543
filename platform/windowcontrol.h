#pragma once

#include <QRegion>
#include <QSize>
#include <QString>
#include <QVector>
#include <QtGlobal>

class QWindow;

// Window calls on other top-level windows, by native id. On X11 they go to the X server
// directly; under any other Qt platform (the offscreen one of the tests) they only log.
namespace WindowControl {
// Maps and raises the window without giving it the input focus.
void showWithoutActivating(quint32 windowId);
// Keeps a mapped window above the others: asks the window manager for the "above" state and
// raises it to the top of the stack, without the input focus and without moving or resizing it.
// Floating buttons call it every second, since full-screen windows may cover them meanwhile.
void keepOnTop(quint32 windowId);
// Keeps an ambient window (one placed outside the window manager's layers, as keepOnTop raises
// it) above other programs' windows but below the program's own windows over it: it goes just
// below the lowest of `ownWindows` that overlaps it and that no other program's window covers
// where the two meet; where there is none, to the top of the stack, as keepOnTop. `ambientWindows` (the
// program's other ambient windows) count as neither.
// Under a window manager that keeps such windows over every window it manages (see below) it goes
// on top all the same, and the parts of it where those windows of the program's would have been
// over it are returned (device pixels, from its top left), for the caller to leave them out of the
// window; empty elsewhere.
QRegion keepAmbient(quint32 windowId, const QVector<quint32> &ownWindows, const QVector<quint32> &ambientWindows);
// Whether the running window manager puts windows placed outside its layers back over every window
// it manages, whatever they ask (those built on mutter: GNOME Shell and its kin); as keepAmbient
// last found.
bool managerKeepsUnmanagedOnTop();
// Puts the window on the workspace the teacher is on (a window open when the teacher switched
// workspace stays behind on the old one otherwise).
void moveToCurrentDesktop(quint32 windowId);
// Makes `window` (not yet mapped) a normal window for the window manager, whatever its flags say:
// a frameless "tool" window is a utility window otherwise, which window managers leave out of the
// task bar, the pager and Alt+Tab and which KWin hides while the program is not the active one.
void makeNormalWindow(QWindow *window);
// Tells the window manager that the window keeps `size` (device pixels): its normal hints get that
// size as both minimum and maximum, the rest of them as the toolkit wrote them. A session that
// restores window sizes by class and role then cannot give it another size.
void setFixedSizeHints(quint32 windowId, const QSize &size);
// Names the window (WM_WINDOW_ROLE) among the program's windows, for the window manager and the
// session; before it is mapped.
void setRole(QWindow *window, const QByteArray &role);
// Whether a compositing manager draws the screen, so that see-through parts of a window show
// what lies under them; without one they show black. True where no X server is reached.
bool compositorRunning();
// True when calls reach a real X server.
bool isLive();

// Brings the window to the front with the input focus, restoring it first if it is iconified:
// the window manager is asked to activate it as a pager would (a request it honours even from
// a program that is not in front); without one the window is mapped, raised and focused.
void switchToWindow(quint32 windowId);

// The top-level window in front, the one that receives the keyboard: the window manager's
// active window, or without a window manager that keeps one, the top-level window that holds
// the input focus. 0 when there is none.
quint32 activeWindow();
// The window's title (_NET_WM_NAME, else WM_NAME); empty when it has none or cannot be read.
QString windowTitle(quint32 windowId);
// Asks the window to close, as its own close button would; the program that owns it decides.
// Through the window manager where it offers that, else by WM_DELETE_WINDOW to the window.
// Returns at once: the window may still be there for a moment.
void closeWindow(quint32 windowId);

// Takes the place of the window system for activeWindow and closeWindow while set (the tests'
// fake desktop). Null goes back to the X server.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual quint32 activeWindow() = 0;
    virtual void closeWindow(quint32 windowId) = 0;
    virtual QString windowTitle(quint32) { return QString(); }
};
void setBackend(Backend *backend);
} // namespace WindowControl
