/*
 * Turns values of AppRandom into a tick limit, a candidate index and a list of distinct picks,
 * keeping no state of its own.
 */
#include "activities/rollcalldraw.h"

#include "foundation/apprandom.h"

#include <QSet>

int RollCallDraw::studentTickLimit()
{
    return 10 + AppRandom::next() % 10;
}

int RollCallDraw::candidateIndex(int size)
{
    if (size <= 0)
        return -1;
    return AppRandom::next() % size;
}

QList<int> RollCallDraw::completePicks(const QList<Student> &roster, int firstSid, int count)
{
    QSet<int> distinct;
    for (const Student &s : roster)
        distinct.insert(s.sid);
    // The roster may no longer hold firstSid. With an empty roster, wanted is at most 1, so the
    // loop never reads index -1.
    distinct.insert(firstSid);
    const int wanted = qMin(count, distinct.size());

    QList<int> picks{firstSid};
    while (picks.size() < wanted) {
        const int sid = roster.at(candidateIndex(roster.size())).sid;
        if (!picks.contains(sid))
            picks << sid;
    }
    return picks;
}
