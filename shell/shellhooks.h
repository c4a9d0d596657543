#pragma once

#include <QString>

#include <functional>

class QWidget;
class TMainWindow;

// The calls by which the teacher shell reaches windows of the feature folders above it. Each
// starts empty; a feature folder sets its own through its install function, which main runs
// before the panel is built. While one is empty the shell logs and does without it. Tests set
// them directly.
struct ShellHooks
{
    // ---- Badge roster (feature 6) ----
    // The panel keeps the roster it was given through a guarded pointer: the roster deletes
    // itself on logout.

    // Brings back the roster the panel keeps (`kept`, null when there is none) or opens a new one
    // for the panel; returns the roster the panel keeps from now on.
    inline static std::function<QWidget *(TMainWindow *panel, QWidget *kept)> openBadgeRoster;
    // A student photo has been downloaded from `url`: the roster shows it.
    inline static std::function<void(QWidget *roster, const QString &url)> updateRosterPhoto;
    // Whether the roster is on screen (a minimised or closed roster is not).
    inline static std::function<bool(QWidget *roster)> rosterVisible;
    // Closes the roster as a logout does and deletes it once control returns to the event loop:
    // its students or teams are out of date.
    inline static std::function<void(QWidget *roster)> deleteRosterLater;
};
