#pragma once

#include <QVariant>
#include <QWidget>

// A window that stays on screen beside the teacher's work without being worked in (the edge
// handle, the status strip, the team-score side panel, floating buttons). Full-screen windows that
// open by themselves (the class board) wait for every other window of the program, not for these.
namespace AmbientWindow {

inline const char *property()
{
    return "ambientWindow";
}

inline void mark(QWidget *window)
{
    window->setProperty(property(), true);
}

inline bool is(const QWidget *window)
{
    return window->property(property()).toBool();
}

} // namespace AmbientWindow
