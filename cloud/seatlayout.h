#pragma once

#include "cloud/seatgroup.h"
#include "cloud/team.h"

#include <QByteArray>
#include <QList>

class StudentData;

// A class's seat chart for one team kind is kept as one compact JSON document (a SeatLayout):
// the writer's screen width "sw", one block size "gw"/"gh" and one desk size "dw"/"dh" for all,
// and the blocks "gs" with team id "i", name "n", position "x"/"y" and desks "d" (position
// "x"/"y", and only for a seated student "s" id, "n" name, "r" role). Positions are pixels of
// the writer's screen and are rescaled to the reader's.

// The document's blocks as new records that the caller owns and frees with freeSeatGroup.
// Text that is not a JSON object, lacks "gs", or gives no usable screen width ("sw" of 0 or less)
// reads as an empty chart; nothing is reported.
QList<SeatGroup *> parseSeatLayout(const QByteArray &json);
// The same, rescaled to a screen of the given width.
QList<SeatGroup *> parseSeatLayout(const QByteArray &json, int screenWidth);

// The document of the blocks (bare form). Sizes come from the first block and its first desk;
// an empty list or a first block without desks writes zero sizes.
QByteArray seatLayoutToJson(const QList<SeatGroup *> &groups);
QByteArray seatLayoutToJson(const QList<SeatGroup *> &groups, int screenWidth);

// Deletes the block, its desks and their students (photos belong to the pixmap cache). Null is
// ignored. The pointer must not be used afterwards.
void freeSeatGroup(SeatGroup *group);

// 0 the chart fits the teams; 1 the numbers of blocks and teams differ; 2 some block's team is
// not among the teams.
int compareSeatLayoutTeams(const QList<SeatGroup *> &groups, const QList<Team> &teams);

// A new block with the source's team, name, position and size, and copies of its desks whose
// students take their names from the roster given (the class's of today); a student no longer on
// it leaves an empty desk. Flags, offsets and score are not copied. Null for null.
SeatGroup *copySeatGroup(const SeatGroup *group, const StudentData &roster);

// Switch a block between its stored (bare) form and the views' framed form: 20 units wider,
// 70 taller (the bottom 50 a name strip), desks 10 units right and down. Null is ignored.
void growSeatGroup(SeatGroup *group);
void shrinkSeatGroup(SeatGroup *group);
