#pragma once

#include <QString>

// One team's score line of the group score charts. Lists of these travel as pointers; whoever
// keeps records copies them, and the caller keeps the records it passed.
struct TeamInfo
{
    QString teamName;
    // The team's place; kept, not drawn.
    int rank = 0;
    // The platform's team id.
    int teamId = 0;
    int totalScore = 0;
    // Points of the current question or task.
    int currentScore = 0;
    bool hasCompleted = false;
    // Points gained in the running group competition, sent when its result is uploaded.
    int competeScore = 0;
    // The team's answer in the running competition round has been judged.
    bool judged = false;
};
