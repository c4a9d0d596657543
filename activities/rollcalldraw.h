#pragma once

#include "foundation/student.h"

#include <QList>

// The draws of the random roll call, each the next value of the program's one random sequence
// (AppRandom) modulo the range, so that a seeded sequence gives the same roll again.
class RollCallDraw
{
public:
    // Ticks of one student roll: 10 to 19.
    static int studentTickLimit();
    // The index of the candidate a tick shows, or -1 when there is nobody to show.
    static int candidateIndex(int size);
    // The picks of a roll: firstSid (the student of the last tick), then students drawn from the
    // roster, each id at most once, until there are `count` ids. A roster with fewer distinct ids
    // than that (it shrank meanwhile, or repeats an id) ends the picks at all of its ids instead
    // of drawing for ever.
    static QList<int> completePicks(const QList<Student> &roster, int firstSid, int count);
};
