#pragma once

#include <QRegion>

class QPainterPath;
class QWidget;

// Without a compositing manager the see-through parts of a window with a translucent background
// show black (rounded corners, a drop shadow, the room round a tip). Such a window is cut to the
// part it paints: by a shape it knows (a rounded background panel) or to what it paints at least
// half opaque, a shape taken when it shows or changes size, which holds while its opaque
// background stays where it is. (A window whose painted shape changes with its frames cuts itself
// again per frame.)
namespace CompositorShape {

// Cuts `window` (a top-level window with a translucent background) to `shape`, or, where a
// compositing manager runs, takes any cut away. Checked anew at each call.
void cutTo(QWidget *window, const QRegion &shape);

// Leaves `region` (window coordinates) out of `window`, with a compositor or without, on top of
// any cut: there the windows beneath it show and take the clicks. Empty: nothing left out.
void leaveOut(QWidget *window, const QRegion &region);

// Cuts `window` (shown) to what it paints now, as cutTo.
void cutToPainted(QWidget *window);

// The part of `rect` a rounded rectangle of corner radius `radius` covers, as a style sheet's
// border-radius paints it.
QRegion roundedRect(const QRect &rect, qreal radius);

// The part a painter fills drawing `path`.
QRegion ofPath(const QPainterPath &path);

// Keeps `window` cut to its background `panel` (a widget in it, or the window itself, painted as a
// rounded rectangle of corner radius `radius`) and to those of its other children that reach out
// past its panels (a pointer, a button at its edge): anew whenever the window shows or changes
// size and whenever a panel moves (each frame of a slide or of the window's zoom), changes size,
// shows, hides or goes. Each call adds a panel to the window's shape.
void keepCutToPanel(QWidget *window, QWidget *panel, qreal radius);
// How many panels `window` holds for its cut (a panel that went is let go), for diagnostics.
int panelsKept(const QWidget *window);

// For a window see-through all over (one that dims the screen or is drawn on over it): without a
// compositing manager it paints, under what it paints itself, a picture of the screen beneath it
// taken each time it shows. (The screen beneath it stands still meanwhile.)
void keepScreenBehind(QWidget *window);
// Whether `window` paints the screen beneath it now (what it paints goes over that picture).
bool paintsScreenBehind(const QWidget *window);

} // namespace CompositorShape
