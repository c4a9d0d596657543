#pragma once

#include <functional>

class QWidget;

// The calls by which the roster window opens the classroom activities of the folder above it.
// Each starts empty; the activities folder sets them through its install function, which main
// runs before the teacher panel is built. While one is empty the roster logs and nothing opens.
// Tests set them directly.
struct RosterActivityHooks
{
    // The leaderboard beside the roster: a parentless window, deleted on close, showing `board`
    // (0 students, 2 teams) in a panel `height` pixels high. `closed` runs when the teacher closes
    // it with its own close button. The roster places it, shows it and closes it when it asks an
    // open leaderboard to close or goes away.
    inline static std::function<QWidget *(int board, int height, std::function<void()> closed)> openTopList;
};
