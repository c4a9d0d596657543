#pragma once

#include "cloud/badge.h"
#include "cloud/progressrank.h"
#include "cloud/studentbadgecount.h"
#include "cloud/team.h"

#include <QList>
#include <QString>

// What the leaderboard asks the platform for and how it orders what comes back, without a
// screen. Filter indices are the positions in the window's three combo boxes; `badges` is the
// school's badge list in the client's order.
namespace TopListRanking {

// The badge-count request of the student and team boards.
struct BadgeCountQuery
{
    // The date filter's index, sent as is.
    int type = 0;
    // 0 every issuer, -1 the acting teacher's own awards, 1..3 an issuer role.
    int role = 0;
    // 0 every badge, -1 praise, -2 needs improvement, 1 and up one badge's id.
    int badge = 0;
};

BadgeCountQuery badgeCountQuery(int userIndex, int dateIndex, int typeIndex, const QList<Badge> &badges);

// The badge of the student and team boards' type filter ("全部", praise word, needs-improvement
// word, then the badge list); null when the index names none of the list.
const Badge *badgeOfTypeIndex(int typeIndex, const QList<Badge> &badges);

// Needs improvement ranks upside down: the fewest points stand first and no medals are given.
bool reversedRanking(int typeIndex, const QList<Badge> &badges);

// The praise badges in list order: the progress board's type filter after "全部".
QList<Badge> praiseBadges(const QList<Badge> &badges);
// The badge id the progress board asks for: 0 for "全部", else the id of the praise badge the
// item shows (needs-improvement badges are not in that list, so they do not shift it).
int progressBadgeId(int typeIndex, const QList<Badge> &badges);

// 1-based ranks of keys already sorted: equal neighbours share a rank and the next different
// key takes its own position (30, 20, 20, 10 give 1, 2, 2, 4).
QList<int> ranks(const QList<int> &sortedKeys);

// Orders by bonus points, most first, or fewest first when reversed. Equal points keep their
// order.
void sortBadgeCounts(QList<StudentBadgeCount> &rows, bool reversed);
// Orders by progress points, most first.
void sortProgress(QList<ProgressRank> &rows);

// One row per team that has a member in `counts`, in the order the teams first appear there:
// sid is the team's id, empName its name and every counter the sum over its members found. A
// student in several teams counts for the first of them in `teams`; students of no team are left
// out.
QList<StudentBadgeCount> teamTallies(const QList<Team> &teams, const QList<StudentBadgeCount> &counts);

} // namespace TopListRanking
