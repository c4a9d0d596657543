#pragma once

#include "cloud/team.h"

#include <QList>

#include <functional>

class QWidget;
struct FeatureServices;

// What the roster window asks of the classroom activities of the folder above it. The activities
// folder implements it and provides it to the feature registry through its install function;
// while none is provided the roster logs and nothing opens. Each window it opens works with the
// `services` it is handed.
class RosterActivities
{
public:
    virtual ~RosterActivities() = default;

    // The leaderboard beside the roster: a parentless window, deleted on close, showing `board`
    // (0 students, 2 teams) in a panel `height` pixels high. `closed` runs when the teacher closes
    // it with its own close button. The roster places it, shows it and closes it when it asks an
    // open leaderboard to close or goes away.
    virtual QWidget *openTopList(const FeatureServices &services, int board, int height,
                                 std::function<void()> closed) = 0;

    // The random roll call over the whole of `panel` (the roster's inner panel), in its form with
    // the award buttons, picking students (type 0) or a team (type 2); shown at once. Its award
    // hands the picked students or teams to `students` or `teams`.
    virtual QWidget *openRollCall(const FeatureServices &services, int type, QWidget *panel,
                                  std::function<void(QList<int>)> students,
                                  std::function<void(QList<Team>)> teams) = 0;

    // The shake pick over the whole of `panel`, shown at once; its award hands the shaken
    // students to `students`. The roster opens it only while the station is connected.
    virtual QWidget *openShakePick(const FeatureServices &services, QWidget *panel,
                                   std::function<void(QList<int>)> students) = 0;
};
