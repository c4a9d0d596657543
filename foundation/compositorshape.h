#pragma once

class QWidget;

// Without a compositing manager the see-through parts of a window with a translucent background
// show black (rounded corners, a drop shadow, the room round a tip). Such a window is cut to what
// it paints at least half opaque: a shape taken when it shows or changes size, which holds while
// its opaque background stays where it is. (A window whose painted shape changes with its frames
// cuts itself again per frame.)
namespace CompositorShape {

// Cuts `window` (a top-level window with a translucent background, shown) to what it paints now,
// or, where a compositing manager runs, takes any cut away. Checked anew at each call.
void cutToPainted(QWidget *window);

} // namespace CompositorShape
