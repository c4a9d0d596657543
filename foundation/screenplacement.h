#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QScreen;
class QWidget;

// Keeps every window of the program within the available area of the screen the panel is on.
// Installed on the application, it fits each top-level window as it is shown; whenever that
// screen's size, scale or available area changes, a screen comes or goes, or the primary screen
// changes, it re-reads the layout rate and the screen size, tells its listeners (the panel places
// its handle and strip again), lays every window out again for the new rate (open or hidden: see
// WindowRelayout) and fits every open window again. Windows that place themselves
// off the screen on purpose (the panel sliding in, drawers) opt out with keepOwnPlacement().
class ScreenPlacement : public QObject
{
    Q_OBJECT
public:
    static ScreenPlacement *instance();

    // Starts fitting shown windows and following screen changes.
    void install();
    // Follows the screen `window` is on from now (the panel's handle).
    void follow(QWidget *window);

    // The panel's screen: the primary one at start and whenever a screen comes or the primary one
    // changes; when it goes away, the one the followed window is moved to. Null without a screen.
    static QScreen *currentScreen();
    // Its available area in logical pixels; 1920 x 1080 at the origin without a screen.
    static QRect currentArea();
    // The screen's size as the settings have it (the screen's own unless the teacher set one),
    // less the reserve for a task bar at the bottom, at the screen's position, within the work
    // area the window manager leaves beside desktop panels. The panel, its handle and strip stand
    // at its right edge.
    static QRect usableArea();

    // Moves (and where needed shrinks) one window into the current area.
    static void fitWindow(QWidget *window);
    // Fits every visible top-level window that does not place itself.
    static void fitAll();
    // Marks a window that places itself (and is placed again by its owner on changed()).
    static void keepOwnPlacement(QWidget *window);
    // What `window` sizes from the screen itself (a size bound to the screen's, a maximised
    // layout) it lays out again in `relayout`, called after its lengths were scaled to a new
    // layout rate and before it is fitted to the screen.
    static void setRelayout(QWidget *window, std::function<void()> relayout);
    // Lays every window that does not place itself out again from the layout rate `fromRate`
    // (and the DPI rate `fromDpiRate`) to the current ones, each no larger than the area.
    static void relayoutAll(float fromRate, float fromDpiRate);

    // Reads the screen afresh as after a change (tests call it after changing the screen).
    void refresh();

Q_SIGNALS:
    // The area or the layout rate changed; owners of self-placed windows place them again.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScreenPlacement();
    void watch(QScreen *screen);
    void onScreenRemoved(QScreen *screen);
    // A screen came or the primary one changed: the primary screen is the panel's from now.
    void returnToPrimary();
    void scheduleRefresh();

    QPointer<QScreen> mScreen;
    QPointer<QWidget> mFollowed;
    QRect mLastArea;
    QHash<QObject *, std::function<void()>> mRelayouts;
    bool mInstalled = false;
    bool mRefreshPending = false;
};
