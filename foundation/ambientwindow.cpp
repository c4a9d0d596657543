#include "foundation/ambientwindow.h"

#include "foundation/compositorshape.h"
#include "platform/stackingwatch.h"
#include "platform/windowcontrol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// Where no window manager tells its restacking (a bare X server), the ambient windows are put
// back on top this often instead.
constexpr int kKeepOnTopMs = 1000;

// The native ids of the program's windows that are up, ambient or the program's own (a question,
// a feature window, a box): ambient windows stand below the own ones. Menus and tips count as own.
void windowsUp(QVector<quint32> *ambient, QVector<quint32> *own)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // internalWinId: a window never shown has none, and asking winId() would make one.
        // A window that asks to stay at the bottom is under everything anyway; a backdrop stands
        // under the ambient windows as another program's window does.
        if (!window->isVisible() || window->internalWinId() == 0 ||
            window->windowFlags().testFlag(Qt::WindowStaysOnBottomHint) || AmbientWindow::isBackdrop(window))
            continue;
        (AmbientWindow::is(window) ? ambient : own)->append(quint32(window->internalWinId()));
    }
}

// An ambient window is cut to what it paints where no compositor runs (the panel's and the strip's
// rounded corners, the handle's tab). Their backgrounds fill them whole, so the shape taken when
// they show or change size holds while their content changes.
void shapeWithoutCompositor(QWidget *window)
{
    if (window->isWindow() && AmbientWindow::is(window))
        CompositorShape::cutToPainted(window);
}

class AmbientKeeper;
QList<QPointer<AmbientKeeper>> g_keepers;

// Stops the keepers' seconds: a window manager now tells of the desktop's stacking.
void keepersOnEvents();
bool g_onEvents = false;

// Whether the ambient windows are placed on the events that can move them (another program's
// window raised, mapped or activated; a screen or its work area changing), rather than every
// second. Decided with the first ambient window, and changed when a window manager comes up after
// the program (a session that starts the program before its manager is ready).
bool placedOnEvents()
{
    static const bool decided = [] {
        const auto placeLater = [] { QTimer::singleShot(0, qApp, &AmbientWindow::placeAll); };
        const auto followScreen = [placeLater](QScreen *screen) {
            QObject::connect(screen, &QScreen::availableGeometryChanged, qApp, placeLater);
            QObject::connect(screen, &QScreen::geometryChanged, qApp, placeLater);
        };
        for (QScreen *screen : QGuiApplication::screens())
            followScreen(screen);
        QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [followScreen, placeLater](QScreen *screen) {
            followScreen(screen);
            placeLater();
        });
        QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, placeLater);
        g_onEvents = StackingWatch::start(placeLater, [] {
            g_onEvents = true;
            keepersOnEvents();
        });
        return true;
    }();
    Q_UNUSED(decided)
    return g_onEvents;
}

// One window of the program's own coming up puts the ambient windows under it at once, rather than
// at their next second; and is a normal window for the window manager.
class OwnWindowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Follows one ambient window: raises it as it shows and whenever the desktop's stacking changes
// while it is up (every second where no window manager tells it), and turns away close requests
// from outside the program.
class AmbientKeeper : public QObject
{
public:
    explicit AmbientKeeper(QWidget *window) : QObject(window), mWindow(window)
    {
        mTimer.setInterval(kKeepOnTopMs);
        connect(&mTimer, &QTimer::timeout, this, &AmbientKeeper::raise);
        window->installEventFilter(this);
        g_keepers.append(this);
        static OwnWindowWatch *watch = nullptr;
        if (!watch && qApp) {
            watch = new OwnWindowWatch(qApp);
            qApp->installEventFilter(watch);
        }
    }

    void raise()
    {
        // Only a window that is up has a place in the stack; winId() would create one otherwise.
        if (!mWindow->isVisible())
            return;
        QVector<quint32> ambient;
        QVector<quint32> own;
        windowsUp(&ambient, &own);
        const QRegion through = WindowControl::keepAmbient(quint32(mWindow->winId()), own, ambient);
        // Device pixels to the window's own.
        const qreal ratio = mWindow->devicePixelRatioF();
        QRegion leftOut;
        for (const QRect &part : through)
            leftOut += QRectF(part.x() / ratio, part.y() / ratio, part.width() / ratio, part.height() / ratio)
                           .toAlignedRect();
        CompositorShape::leaveOut(mWindow, leftOut);
    }

    void stopSeconds() { mTimer.stop(); }

    // Once, however many moves come before the event loop turns.
    void placeSoon()
    {
        if (mPlaceQueued)
            return;
        mPlaceQueued = true;
        QTimer::singleShot(0, this, [this] {
            mPlaceQueued = false;
            raise();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mWindow)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!placedOnEvents())
                mTimer.start();
            // Once the window system has mapped it.
            QTimer::singleShot(0, this, &AmbientKeeper::raise);
            break;
        case QEvent::Hide:
            mTimer.stop();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Where the program's windows show through it, they move with it (a slide).
            if (WindowControl::managerKeepsUnmanagedOnTop())
                placeSoon();
            break;
        case QEvent::Close:
            // A close request from the window system: the program alone ends its ambient windows.
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *mWindow;
    QTimer mTimer;
    bool mPlaceQueued = false;
};

void keepersOnEvents()
{
    for (const QPointer<AmbientKeeper> &keeper : qAsConst(g_keepers)) {
        if (keeper)
            keeper->stopSeconds();
    }
    AmbientWindow::placeAll();
}

bool OwnWindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // Before the window is mapped: a window of the program's own that is a frameless "tool"
        // window is a normal window for the window manager (in the task bar and Alt+Tab, on the
        // teacher's workspace, and not hidden by KWin while the program is not the active one).
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->windowType() == Qt::Tool && !AmbientWindow::is(widget))
            WindowControl::makeNormalWindow(widget->windowHandle());
        shapeWithoutCompositor(widget);
        return false;
    }
    if (event->type() == QEvent::Resize && watched->isWidgetType())
        shapeWithoutCompositor(static_cast<QWidget *>(watched));
    // Where the manager keeps the ambient windows over the program's own, these show through them:
    // the parts follow an own window that moves, changes size or goes.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Hide) &&
        watched->isWidgetType() && WindowControl::managerKeepsUnmanagedOnTop()) {
        const auto *widget = static_cast<const QWidget *>(watched);
        if (widget->isWindow() && !AmbientWindow::is(widget)) {
            for (const QPointer<AmbientKeeper> &keeper : qAsConst(g_keepers)) {
                if (keeper)
                    keeper->placeSoon();
            }
        }
        return false;
    }
    if (event->type() == QEvent::Resize && watched->isWidgetType())
        return false;
    if (event->type() != QEvent::Expose || !watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    if (!window->isVisible())
        return false;
    // The keepers' windows themselves are placed by their keepers.
    for (const QPointer<AmbientKeeper> &keeper : qAsConst(g_keepers)) {
        if (keeper && keeper->parent() && static_cast<QWidget *>(keeper->parent())->windowHandle() == window)
            return false;
    }
    QTimer::singleShot(0, this, &AmbientWindow::placeAll);
    return false;
}

} // namespace

namespace AmbientWindow {

void placeAll()
{
    g_keepers.removeAll(nullptr);
    for (const QPointer<AmbientKeeper> &keeper : qAsConst(g_keepers))
        keeper->raise();
}

void markBackdrop(QWidget *window)
{
    window->setProperty(backdropProperty(), true);
}

void mark(QWidget *window)
{
    window->setProperty(property(), true);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    window->setWindowFlag(Qt::X11BypassWindowManagerHint);
    new AmbientKeeper(window);
}

} // namespace AmbientWindow
