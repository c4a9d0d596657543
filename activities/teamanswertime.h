#pragma once

// A team's latest card press in a group contest: the team's platform id and the milliseconds the
// station link reported with the press.
struct TeamAnswerTime
{
    int teamId = 0;
    int time = 0;
};
