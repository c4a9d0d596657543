#include "activities/toplistranking.h"

#include "foundation/saturatedsum.h"

#include <algorithm>

namespace TopListRanking {

namespace {

// The issuer filter's items: "全部", "本人", "教师", "家长", "智能颁发".
int roleOfUserIndex(int userIndex)
{
    switch (userIndex) {
    case 1:
        return -1;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

// The two kind items stand before the badges of the list.
constexpr int kFirstBadgeItem = 3;

} // namespace

const Badge *badgeOfTypeIndex(int typeIndex, const QList<Badge> &badges)
{
    const int at = typeIndex - kFirstBadgeItem;
    if (at < 0 || at >= badges.size())
        return nullptr;
    return &badges.at(at);
}

BadgeCountQuery badgeCountQuery(int userIndex, int dateIndex, int typeIndex, const QList<Badge> &badges)
{
    BadgeCountQuery query;
    query.type = dateIndex;
    query.role = roleOfUserIndex(userIndex);
    if (typeIndex == 1) {
        query.badge = -1;
    } else if (typeIndex == 2) {
        query.badge = -2;
    } else if (const Badge *badge = badgeOfTypeIndex(typeIndex, badges)) {
        query.badge = badge->id;
    }
    return query;
}

bool reversedRanking(int typeIndex, const QList<Badge> &badges)
{
    if (typeIndex == 2)
        return true;
    const Badge *badge = badgeOfTypeIndex(typeIndex, badges);
    return badge && badge->prop != 0;
}

QList<Badge> praiseBadges(const QList<Badge> &badges)
{
    QList<Badge> out;
    for (const Badge &badge : badges) {
        if (badge.prop == 0)
            out << badge;
    }
    return out;
}

int progressBadgeId(int typeIndex, const QList<Badge> &badges)
{
    const QList<Badge> praise = praiseBadges(badges);
    const int at = typeIndex - 1;
    if (at < 0 || at >= praise.size())
        return 0;
    return praise.at(at).id;
}

QList<int> ranks(const QList<int> &sortedKeys)
{
    QList<int> out;
    out.reserve(sortedKeys.size());
    for (int i = 0; i < sortedKeys.size(); ++i) {
        if (i > 0 && sortedKeys.at(i) == sortedKeys.at(i - 1))
            out << out.last();
        else
            out << i + 1;
    }
    return out;
}

void sortBadgeCounts(QList<StudentBadgeCount> &rows, bool reversed)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [reversed](const StudentBadgeCount &a, const StudentBadgeCount &b) {
                         return reversed ? a.bonusPoints < b.bonusPoints : a.bonusPoints > b.bonusPoints;
                     });
}

void sortProgress(QList<ProgressRank> &rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProgressRank &a, const ProgressRank &b) { return a.incPoint > b.incPoint; });
}

QList<StudentBadgeCount> teamTallies(const QList<Team> &teams, const QList<StudentBadgeCount> &counts)
{
    QList<StudentBadgeCount> tallies;
    for (const StudentBadgeCount &count : counts) {
        const auto team = std::find_if(teams.cbegin(), teams.cend(), [&count](const Team &t) {
            return std::any_of(t.members.cbegin(), t.members.cend(),
                               [&count](const TeamMember &m) { return m.sid == count.sid; });
        });
        if (team == teams.cend())
            continue;
        auto tally = std::find_if(tallies.begin(), tallies.end(),
                                  [&team](const StudentBadgeCount &t) { return t.sid == team->id; });
        if (tally == tallies.end()) {
            StudentBadgeCount fresh;
            fresh.sid = team->id;
            fresh.empName = team->name;
            tallies << fresh;
            tally = tallies.end() - 1;
        }
        addSaturated(tally->badgeCount, count.badgeCount);
        addSaturated(tally->positiveBadgeCount, count.positiveBadgeCount);
        addSaturated(tally->negativeBadgeCount, count.negativeBadgeCount);
        addSaturated(tally->bonusPoints, count.bonusPoints);
        addSaturated(tally->positivepoints, count.positivepoints);
        addSaturated(tally->negativepoints, count.negativepoints);
    }
    return tallies;
}

} // namespace TopListRanking
