#include "activities/votetally.h"

#include "foundation/cardintake.h"

bool VoteTally::record(const QString &card, const QString &vote, const StudentData &roster)
{
    const int sid = CardIntake(roster).studentOf(card);
    if (sid < 0)
        return false;
    mVotes.insert(sid, vote);
    return true;
}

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
