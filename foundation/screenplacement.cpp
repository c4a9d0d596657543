#include "foundation/screenplacement.h"

#include "foundation/scale.h"
#include "foundation/screenfit.h"
#include "foundation/settings.h"
#include "foundation/windowrelayout.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

const char kOwnPlacement[] = "answerOwnPlacement";

// A window the rule lays out again when the rate changes: every one that does not place itself.
bool laidOutByRule(const QWidget *w)
{
    if (!w->isWindow() || w->property(kOwnPlacement).toBool())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SubWindow:
    case Qt::ForeignWindow:
        return false;
    default:
        return true;
    }
}

// One the rule moves and sizes as well: not while maximised or full screen.
bool placedByRule(const QWidget *w)
{
    return laidOutByRule(w) && !(w->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized));
}

} // namespace

ScreenPlacement::ScreenPlacement() = default;

ScreenPlacement *ScreenPlacement::instance()
{
    // One per application object (tests make several in turn).
    static QPointer<ScreenPlacement> placement;
    if (!placement) {
        placement = new ScreenPlacement;
        placement->setParent(QCoreApplication::instance());
    }
    return placement;
}

void ScreenPlacement::install()
{
    if (mInstalled)
        return;
    mInstalled = true;
    qApp->installEventFilter(this);
    // A screen that comes back as the primary one (the laptop's, after the projector stood in for
    // it) is the teacher's again: the panel returns to it.
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *) { returnToPrimary(); });
    connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenPlacement::onScreenRemoved);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *) { returnToPrimary(); });
    watch(currentScreen());
    mLastArea = currentArea();
}

void ScreenPlacement::follow(QWidget *window)
{
    mFollowed = window;
    if (QWindow *handle = window ? window->windowHandle() : nullptr)
        connect(
            handle, &QWindow::screenChanged, this, [this](QScreen *) { scheduleRefresh(); },
            Qt::UniqueConnection);
    watch(currentScreen());
}

QScreen *ScreenPlacement::currentScreen()
{
    ScreenPlacement *self =
        qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? instance() : nullptr;
    if (!self)
        return nullptr;
    // The screen the panel was put on stays its screen while it exists, wherever the followed
    // window's geometry says it stands meanwhile.
    if (self->mScreen)
        return self->mScreen;
    if (self->mFollowed && self->mFollowed->windowHandle() && self->mFollowed->windowHandle()->screen())
        return self->mFollowed->windowHandle()->screen();
    return QGuiApplication::primaryScreen();
}

QRect ScreenPlacement::currentArea()
{
    const QScreen *screen = currentScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

QRect ScreenPlacement::usableArea()
{
    const QScreen *screen = currentScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint(0, 0);
    const Settings *settings = Settings::instance();
    QRect area(origin, QSize(settings->screenWidth(), settings->usableScreenHeight()));
    if (!screen)
        return area;
    // A desktop panel on any edge (the strut it asks the window manager for) keeps its part: the
    // panel, the strip and the handle stay off its tray, clock and menus. The screen's size may be
    // the teacher's own, so the panels' room is taken from its edges rather than its place.
    const QRect whole = screen->geometry();
    const QRect work = screen->availableGeometry();
    area.adjust(work.left() - whole.left(), work.top() - whole.top(), -(whole.right() - work.right()), 0);
    // The room kept for a task bar at the bottom counts for a bottom panel too.
    if (work.bottom() < whole.bottom())
        area.setBottom(qMin(area.bottom(), work.bottom()));
    return area;
}

void ScreenPlacement::watch(QScreen *screen)
{
    if (screen == mScreen)
        return;
    if (mScreen)
        disconnect(mScreen, nullptr, this, nullptr);
    mScreen = screen;
    if (!screen)
        return;
    connect(screen, &QScreen::geometryChanged, this, &ScreenPlacement::scheduleRefresh);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenPlacement::scheduleRefresh);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenPlacement::scheduleRefresh);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScreenPlacement::scheduleRefresh);
}

void ScreenPlacement::returnToPrimary()
{
    watch(QGuiApplication::primaryScreen());
    scheduleRefresh();
}

void ScreenPlacement::onScreenRemoved(QScreen *screen)
{
    // The panel's screen went away: the primary one takes its windows.
    if (screen == mScreen) {
        disconnect(mScreen, nullptr, this, nullptr);
        mScreen = nullptr;
    }
    scheduleRefresh();
}

void ScreenPlacement::scheduleRefresh()
{
    // Screen signals come in bursts (size, then available area, then dpi): one placement after them.
    if (mRefreshPending)
        return;
    mRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        mRefreshPending = false;
        refresh();
    });
}

void ScreenPlacement::refresh()
{
    QScreen *screen = currentScreen();
    if (screen && screen != mScreen)
        watch(screen);
    mLastArea = currentArea();
    qInfo().nospace() << "Screen changed, available area: " << mLastArea;
    const float fromRate = g_ScreenScaleRate;
    const float fromDpiRate = g_ScaleRate;
    initScaleRates();
    Settings::instance()->reloadScreenSize();
    Q_EMIT changed();
    relayoutAll(fromRate, fromDpiRate);
    fitAll();
}

void ScreenPlacement::fitWindow(QWidget *window)
{
    const QRect area = currentArea();
    const QRect frame = window->frameGeometry();
    const QRect fitted = ScreenFit::fit(frame, area);
    if (fitted == frame)
        return;
    if (fitted.size() != frame.size()) {
        const QSize size = window->size() - (frame.size() - fitted.size());
        if (window->minimumWidth() > size.width() || window->minimumHeight() > size.height())
            window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->resize(size);
    }
    window->move(fitted.topLeft());
}

void ScreenPlacement::fitAll()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible() && placedByRule(w))
            fitWindow(w);
    }
}

void ScreenPlacement::relayoutAll(float fromRate, float fromDpiRate)
{
    ScreenPlacement *self = instance();
    const QSize area = currentArea().size();
    const double factor = fromRate > 0 ? double(g_ScreenScaleRate) / double(fromRate) : 1.0;
    // Point sizes follow the DPI as well: the layout rate over the DPI rate.
    const double pointFactor = g_ScaleRate > 0 ? factor * double(fromDpiRate) / double(g_ScaleRate) : factor;
    // The same rate (only the available area moved or changed a little): nothing to lay out again.
    if (std::abs(factor - 1.0) < 1e-3 && std::abs(pointFactor - 1.0) < 1e-3)
        return;
    const auto windows = QApplication::topLevelWidgets();
    int laidOut = 0;
    for (QWidget *w : windows) {
        // Hidden windows too: the roster window folded into its button shows again as it was.
        if (!laidOutByRule(w))
            continue;
        const auto hook = self->mRelayouts.constFind(w);
        const bool ownHook = hook != self->mRelayouts.constEnd();
        double k = factor;
        // A window larger than the new area (built for a larger one at a lowered rate, or
        // growing with the screen) is laid out smaller still, never cut; one that sizes itself
        // to the screen does that in its hook.
        if (placedByRule(w) && !ownHook)
            k *= WindowRelayout::fitFactor(w->frameGeometry().size() * k, area);
        WindowRelayout::scale(w, k, pointFactor * k / factor);
        if (ownHook)
            (*hook)();
        ++laidOut;
    }
    qInfo().nospace() << "Windows laid out again for the rate " << g_ScreenScaleRate << ": " << laidOut;
}

void ScreenPlacement::setRelayout(QWidget *window, std::function<void()> relayout)
{
    ScreenPlacement *self = instance();
    if (!self->mRelayouts.contains(window))
        connect(window, &QObject::destroyed, self, [self](QObject *gone) { self->mRelayouts.remove(gone); });
    self->mRelayouts.insert(window, std::move(relayout));
}

void ScreenPlacement::keepOwnPlacement(QWidget *window)
{
    window->setProperty(kOwnPlacement, true);
}

bool ScreenPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (placedByRule(w))
            fitWindow(w);
    }
    return QObject::eventFilter(watched, event);
}
