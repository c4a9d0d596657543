#pragma once

#include "cloud/badge.h"
#include "cloud/badgelimit.h"
#include "cloud/progressrank.h"
#include "cloud/studentbadgecount.h"
#include "cloud/usedbadge.h"

#include <QList>

// What the badge requests keep for the windows: the school's badges and the class's quota, the
// teacher's used badges and the counts and rankings of a class.
class BadgeStore
{
public:
    // At a login and a logout: the stored used badges are the teacher's own, so a new teacher's
    // must be loaded before an addition may replace them. The lists stay until their next reply.
    void clear();

    QList<Badge> badgeList;
    // A badge list reply has succeeded and nothing has emptied the list since.
    bool badgeListLoaded = false;
    BadgeLimit badgeLimit;
    QList<UsedBadge> usedBadges;
    bool usedBadgesMerged = false;
    // The school whose stored used badges usedBadges holds, -1 while none were loaded.
    int usedBadgesSchool = -1;
    QList<StudentBadgeCount> badgeCounts;
    QList<StudentBadgeCount> badgeCounts1;
    QList<ProgressRank> progressRanks;
};
