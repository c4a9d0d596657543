#pragma once

#include <QList>

struct TeamInfo;

// Where the roster's team view hands its team totals: the team score panel of the quiz folder
// above the roster, which implements it and provides it to the feature registry through its
// install function. While none is provided the totals are only logged.
class RosterTeamScores
{
public:
    virtual ~RosterTeamScores() = default;

    // The panel copies the totals; the caller frees the records afterwards.
    virtual void showTotals(const QList<TeamInfo *> &teams) = 0;
};
