/*
 * Moves names, ids, roles and students between seat blocks and stored team records, without any
 * network access of its own. A block's teamId ties the two together, and 0 means that it has no
 * stored team yet. When a chart is saved, teamsToDelete has to run before teamRecord, because it
 * may reset ids that the records then carry; takeStoredIds afterwards fills in the ids still at 0
 * from a newly read list. The seating functions replace a desk's student with a newly allocated
 * one and free the one before.
 */
#include "roster/seatteamsync.h"

#include "cloud/seatgroup.h"

#include <QDebug>

#include <algorithm>

namespace SeatTeamSync {

bool hasMembers(const SeatGroup *group)
{
    // A null block and a block without desks both count as having no members.
    return group && std::any_of(group->desks.cbegin(), group->desks.cend(),
                                [](const SeatDesk *d) { return d->student != nullptr; });
}

bool hasLeader(const SeatGroup *group)
{
    return group && std::any_of(group->desks.cbegin(), group->desks.cend(),
                                [](const SeatDesk *d) { return d->role == 1; });
}

int firstIncompleteTeam(const QList<SeatGroup *> &groups, bool *leaderMissing)
{
    // Members are checked before the leader, so an empty team is reported as empty even though it
    // lacks a leader too. If team 1 passes and team 2 has students but no leader, the result is 2
    // with *leaderMissing true.
    for (int i = 0; i < groups.size(); ++i) {
        if (!hasMembers(groups.at(i))) {
            *leaderMissing = false;
            return i + 1;
        }
        if (!hasLeader(groups.at(i))) {
            *leaderMissing = true;
            return i + 1;
        }
    }
    *leaderMissing = false;
    return 0;
}

QList<int> seatStoredTeam(SeatGroup *block, const Team &team)
{
    block->name = team.name;
    block->teamId = team.id;
    qDebug().noquote().nospace() << "import team name: " << team.name << " id: " << team.id;
    QList<int> seated;
    // With six members and four desks the first four are seated, and the other two are missing
    // from the returned sids. With fewer members than desks, the remaining desks stay as they
    // were.
    const int n = std::min(block->desks.size(), team.members.size());
    for (int i = 0; i < n; ++i) {
        const TeamMember &member = team.members.at(i);
        SeatDesk *desk = block->desks.at(i);
        delete desk->student;
        desk->student = new SeatStudent{member.sid, member.studentName, nullptr};
        desk->role = member.role;
        seated.append(member.sid);
    }
    return seated;
}

// `old` must be a different block: the target desk's student is freed before the source desk is
// read.
QList<int> carryOverSeats(SeatGroup *block, const SeatGroup *old)
{
    block->name = old->name;
    block->teamId = old->teamId;
    QList<int> seated;
    const int n = std::min(block->desks.size(), old->desks.size());
    for (int j = 0; j < n; ++j) {
        const SeatDesk *from = old->desks.at(j);
        SeatDesk *to = block->desks.at(j);
        to->role = from->role;
        delete to->student;
        // An empty source desk must leave null here, not a pointer to the freed student.
        to->student = nullptr;
        if (from->student) {
            // A copy of its own lets either block be freed without touching the other.
            to->student = new SeatStudent{from->student->sid, from->student->name, nullptr};
            seated.append(from->student->sid);
        }
    }
    return seated;
}

// Say teams 1, 2 and 3 are stored, and the blocks carry 1 with a common member, 2 with none, and
// 0. The first loop lists 3, the second lists 2 and resets that block to 0, so the result is "3",
// "2".
QStringList teamsToDelete(const QList<Team> &stored, const QList<SeatGroup *> &submit)
{
    QStringList ids;
    for (const Team &team : stored) {
        const bool kept = std::any_of(submit.cbegin(), submit.cend(),
                                      [&team](const SeatGroup *g) { return g->teamId == team.id; });
        if (!kept)
            ids.append(QString::number(team.id));
    }
    // Runs after the first loop is done: an id reset to 0 here would otherwise look uncarried
    // there and be listed a second time.
    for (SeatGroup *group : submit) {
        if (group->teamId == 0)
            continue;
        const auto it = std::find_if(stored.cbegin(), stored.cend(),
                                     [group](const Team &t) { return t.id == group->teamId; });
        if (it == stored.cend())
            continue;
        // One shared sid is enough to keep the stored team; names and roles play no part.
        const bool keepsMember =
            std::any_of(group->desks.cbegin(), group->desks.cend(), [it](const SeatDesk *d) {
                return d->student &&
                       std::any_of(it->members.cbegin(), it->members.cend(),
                                   [d](const TeamMember &m) { return m.sid == d->student->sid; });
            });
        if (keepsMember)
            continue;
        qDebug().noquote() << "new group id" << group->teamId;
        ids.append(QString::number(group->teamId));
        group->teamId = 0;
    }
    return ids;
}

Team teamRecord(const SeatGroup *group)
{
    Team team;
    team.id = group->teamId;
    team.name = group->name;
    // Desk positions are not recorded. Students at the first and third desks become the first two
    // members, and seatStoredTeam would put them at the first two desks.
    for (const SeatDesk *desk : group->desks) {
        if (!desk->student)
            continue;
        TeamMember member;
        member.sid = desk->student->sid;
        member.studentName = desk->student->name;
        member.role = desk->role;
        team.members.append(member);
    }
    return team;
}

void takeStoredIds(const QList<SeatGroup *> &submit, const QList<Team> &stored)
{
    for (SeatGroup *group : submit) {
        if (group->teamId != 0)
            continue;
        const auto it = std::find_if(stored.cbegin(), stored.cend(),
                                     [group](const Team &t) { return t.name == group->name; });
        // Without a stored team of exactly this name the block stays at 0.
        if (it != stored.cend())
            group->teamId = it->id;
    }
}

} // namespace SeatTeamSync
