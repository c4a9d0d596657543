#pragma once

#include "cloud/team.h"

#include <QList>
#include <QStringList>

struct SeatGroup;

// The bookkeeping between the wizard's seat blocks and the platform's team records, kept apart
// from the window so that it can be checked without one.
namespace SeatTeamSync {

// True when some desk of the block has a student.
bool hasMembers(const SeatGroup *group);
// True when some desk of the block has the leader's role.
bool hasLeader(const SeatGroup *group);

// Which teams a chart is incomplete at: 0 when all pass, else the 1-based number of the first
// team without members (*leaderMissing false) or without a leader (*leaderMissing true).
int firstIncompleteTeam(const QList<SeatGroup *> &groups, bool *leaderMissing);

// Seats the stored team's members at the block's desks in their order, with their roles, until
// members or desks run out. The block takes the team's name and id. Returns the seated sids.
QList<int> seatStoredTeam(SeatGroup *block, const Team &team);
// Gives the block the old block's name and id and, desk by desk as far as both go, its roles and
// copies of its students. Returns the seated sids.
QList<int> carryOverSeats(SeatGroup *block, const SeatGroup *old);

// The stored teams to delete before a chart is saved: those whose id no block carries, and those
// a block carries but that keep none of their members (the block then counts as a new team: its
// id becomes 0). A block whose id the platform does not list keeps it.
QStringList teamsToDelete(const QList<Team> &stored, const QList<SeatGroup *> &submit);

// The record saved for a block: its id and name, and the seated students in desk order with
// their roles; empty desks are left out.
Team teamRecord(const SeatGroup *group);

// Blocks saved as new take the id of the first stored team of their name.
void takeStoredIds(const QList<SeatGroup *> &submit, const QList<Team> &stored);

} // namespace SeatTeamSync
