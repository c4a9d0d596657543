#pragma once

#include <QVariant>
#include <QWidget>

// A window that stays on screen beside the teacher's work without being worked in (the panel, the
// edge handle, the status strip, the team-score side panel, floating buttons). Full-screen windows
// that open by themselves (the class board) wait for every other window of the program, not for
// these.
//
// Such a window never takes the keyboard from the program the teacher types in: it is shown
// without activation and refuses the focus, also when tapped. It stays above other programs'
// windows, full-screen slide shows included, under any window manager: it is placed outside the
// window manager's stacking layers (which put a full-screen window that has the focus above their
// "stay on top" layer) and placed again whenever other windows may have come to the front: on the
// window manager's restacking and on screen changes, every second where no window manager says
// when (a bare X server, or until the manager has come up). The program's own windows over it (a
// question, a feature window, a box) stay over it: it goes just under them, and at once when one
// of them comes up (where the window manager puts it back over them whatever it asks, as GNOME
// Shell does, it leaves out its part where they are, and follows them as they move); a backdrop of the program's (the class board) stays under it. Nothing the
// window manager offers (Alt+F4, a window list's close) closes it: only the program does.
namespace AmbientWindow {

inline const char *property()
{
    return "ambientWindow";
}

inline const char *backdropProperty()
{
    return "ambientBackdrop";
}

// Makes `window` (a top-level window not yet shown) an ambient window.
void mark(QWidget *window);

// Makes `window` (a top-level window of the program's that covers the screen by itself, the class
// board) one the ambient windows stay above, as they stay above other programs' windows: the
// strip and panel are the teacher's way to the login while it plays.
void markBackdrop(QWidget *window);

// Places every ambient window that is up now, as their keepers do on the desktop's changes.
void placeAll();

inline bool is(const QWidget *window)
{
    return window->property(property()).toBool();
}

inline bool isBackdrop(const QWidget *window)
{
    return window->property(backdropProperty()).toBool();
}

} // namespace AmbientWindow
