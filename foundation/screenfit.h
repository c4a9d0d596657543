#pragma once

#include <QRect>
#include <QSize>

// The one rule every window of the program is placed by: it lies within the available area of the
// screen the panel is on (that area's position as well as its size), shrunk to it where it is
// larger, and the layout rate fits that area's height as well as its width.
namespace ScreenFit {

// The layout rate for an available area of `available` logical pixels: the width's rate, no more
// than the height takes (the panel with the strip above it and the task bar's reserve needs 820 design
// pixels; above 1080 the height grows the rate no faster than the width does).
float layoutRate(const QSize &available);
// The rate the height alone allows.
float heightRate(int availableHeight);

// `window` shrunk to `area` where it is larger and moved by the least that puts it inside.
// An empty area leaves the window as it is.
QRect fit(const QRect &window, const QRect &area);

// A y inside `area` for something `height` high: clamped to its top and bottom (the top wins
// where it does not fit).
int clampY(int y, int height, const QRect &area);

} // namespace ScreenFit
