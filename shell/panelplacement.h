#pragma once

#include <QPointer>

#include <functional>

class QPropertyAnimation;
class QWidget;
class Settings;
class TFloatWindow;
class TStatusWindow;

// Where the side panel, its status strip and its edge handle stand: at the right edge of the
// screen's usable area, at the height the teacher dragged the handle to (remembered in the
// settings, per teacher), the strip just above the panel; and the panel's slide in and out.
class PanelPlacement
{
public:
    PanelPlacement(QWidget &panel, TFloatWindow &handle, Settings &settings);

    // The x just right of the usable area: the panel, handle and strip stand at its right edge.
    static int rightEdge();
    // The y just under the usable area.
    static int bottomEdge();

    // The handle at the remembered height (by default the panel ends at the usable bottom with
    // the handle below it), the panel out of sight beside it.
    void start();
    // The strip, once it exists (guarded: it deletes itself when it is closed): the panel makes
    // room for it under the screen's top.
    void setStrip(TStatusWindow *strip);

    // The remembered top edge, and where the panel really sits (kept on the usable screen).
    int floatPosY() const { return mFloatPosY; }
    int panelTop() const;

    // The teacher dragged the handle to `y`.
    void moveHandleTo(int y);
    // Every teacher remembers a place of their own: taken up at a login.
    void takeRememberedPlace();
    // The panel, strip and handle placed again at the right edge of the screen's usable area.
    void placeOnScreen();
    // The panel slides between x = from and x = to at its current height; `then` runs at the end.
    void slide(int fromX, int toX, std::function<void()> then = {});

private:
    // The strip's top edge above a panel whose top is at `top`.
    int stripTopFor(int top) const;
    int defaultFloatPosY() const;
    // `y` kept within the usable area for the handle.
    int handleYWithin(int y) const;

    QWidget &mPanel;
    TFloatWindow &mHandle;
    Settings &mSettings;
    QPointer<TStatusWindow> mStrip;
    int mFloatPosY = 0;
    // The slide under way: a new one replaces it, so a hide that is overtaken by a show never
    // hides the panel at its end.
    QPointer<QPropertyAnimation> mSlide;
};
