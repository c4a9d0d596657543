/*
 * Keeps the accepted cards and the ids of present students side by side: checkIn() adds to both or
 * to neither, and the list methods split a roster by those ids.
 */
#include "activities/attendancetally.h"

void AttendanceTally::clear()
{
    mAttendedCards.clear();
    mPresentSids.clear();
}

// If student 7 was counted with one card, a second card of theirs returns AlreadyAttended and is
// not stored.
AttendanceTally::Result AttendanceTally::checkIn(const CardIntake::Card &card)
{
    // A second card of a student already here is the same student checking in again.
    if (mAttendedCards.contains(card.address) || mPresentSids.contains(card.sid))
        return AlreadyAttended;
    mAttendedCards << card.address;
    mPresentSids.insert(card.sid);
    return Counted;
}

QList<Student> AttendanceTally::presentStudents(const QList<Student> &roster) const
{
    QList<Student> out;
    for (const Student &s : roster) {
        if (mPresentSids.contains(s.sid))
            out << s;
    }
    return out;
}

QList<Student> AttendanceTally::absentStudents(const QList<Student> &roster) const
{
    QList<Student> out;
    for (const Student &s : roster) {
        if (!mPresentSids.contains(s.sid))
            out << s;
    }
    return out;
}
