#pragma once

#include "cloud/team.h"

#include <QList>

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

    // The random roll call over the whole of `panel` (the roster's inner panel), in its form with
    // the award buttons, picking students (type 0) or a team (type 2); shown at once. Its award
    // hands the picked students or teams to `students` or `teams`.
    inline static std::function<QWidget *(int type, QWidget *panel, std::function<void(QList<int>)> students,
                                          std::function<void(QList<Team>)> teams)>
        openRollCall;

    // The shake pick over the whole of `panel`, shown at once; its award hands the shaken
    // students to `students`. The roster opens it only while the station is connected.
    inline static std::function<QWidget *(QWidget *panel, std::function<void(QList<int>)> students)>
        openShakePick;
};
