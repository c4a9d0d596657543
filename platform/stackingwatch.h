#pragma once

#include <functional>

// Hears the window manager restack the desktop's windows: a window raised, lowered, mapped or
// activated changes the manager's stacking list or its active window on the root window, and
// `changed` is called (on the GUI thread, once for each new list). On a bare X server, or off X,
// there is no such manager to hear: start() returns false and nothing is called — unless `cameUp`
// is given and a manager comes up later (a session that started the program before its manager):
// from then on the stacking is watched, and `cameUp` is called once.
class StackingWatch
{
public:
    static bool start(std::function<void()> changed, std::function<void()> cameUp = nullptr);
};
