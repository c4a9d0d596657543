#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the windows that open at the screen's right edge stand. The panel's edge handle shows at
// that edge, at any height the teacher drops it, whenever a feature window is open; so these
// windows keep its width and a small gap free at the edge, and stay inside the usable screen.
// `area` is the usable screen where it stands on the desktop (ScreenPlacement::usableArea(): the
// screen's width and usable height at the screen's origin); sizes are the windows' own, already
// scaled.
class RightEdgePlacement
{
public:
    // The edge handle's size.
    static QSize handleSize();
    // The width kept free at the screen's right edge: the handle's and a gap.
    static int handleColumnWidth();

    // The feature windows' high place (quick question, attendance, group competition, class
    // test): 820 (scaled) over the usable bottom, never above the screen's top.
    static QPoint high(const QSize &window, const QRect &area);
    // The usable screen's bottom right corner.
    static QPoint bottom(const QSize &window, const QRect &area);
    // Right under `above`, right edges in line.
    static QPoint under(const QSize &window, const QRect &above);
    // The group competition's team scores: in the bottom corner, or, where the competition's window
    // in the high place reaches down to that corner, left of the competition's window.
    static QPoint teamPanel(const QSize &panel, const QRect &area);
    // The group competition's window, the tallest of the high place.
    static QSize competitionSize();
};
