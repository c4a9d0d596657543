/*
 * Turns stored votes into totals: of 30 students, 12 "Y" and 5 others leave 13 not voted.
 */
#include "activities/votetally.h"

VoteTally::Result VoteTally::result(int rosterSize) const
{
    Result r;
    for (const QString &vote : mVotes) {
        if (vote == QLatin1String("Y"))
            ++r.agree;
        else
            ++r.disagree;
    }
    r.notVoted = rosterSize - r.agree - r.disagree;
    return r;
}
