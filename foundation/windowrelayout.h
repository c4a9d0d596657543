#pragma once

#include <QSize>

class QWidget;

// Lays a window built for one layout rate out again for another. Windows take their sizes, fonts,
// margins and style-sheet lengths from the layout rate once, as they are built; when the screen
// changes the rate, every length the window holds is scaled by the new rate over the old: the
// geometry, minimum and maximum sizes of the window and of every widget in it, the margins,
// spacings and spacers of their layouts, fonts set on a widget, pixel and point lengths in
// style sheets, icon sizes and item views' section sizes. What a widget computes afresh from
// the rate when it is resized (grids of cards, tiles) comes out the same either way: every
// length is read before any is written.
class WindowRelayout
{
public:
    // Scales `window` and what it holds by `factor` (pixel lengths) and `pointFactor` (point
    // sizes, which also follow the screen's DPI). The window's own size is left alone while it
    // is maximised or full screen.
    static void scale(QWidget *window, double factor, double pointFactor);

    // The factor that keeps a `size` window within `available`: below 1 where it is larger, 1
    // otherwise.
    static double fitFactor(const QSize &size, const QSize &available);
};
