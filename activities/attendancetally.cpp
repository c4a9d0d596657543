#include "activities/attendancetally.h"

#include "foundation/studentdata.h"

void AttendanceTally::clear()
{
    mAttendedCards.clear();
    mPresentSids.clear();
}

AttendanceTally::Result AttendanceTally::checkIn(const QString &mac, const StudentData &roster)
{
    // The roster keeps its card addresses in upper case; a station may report them in lower.
    const QString card = mac.toUpper();
    const int sid = roster.sidByMac(card);
    if (sid < 0)
        return UnknownCard;
    // A second card of a student already here is the same student checking in again.
    if (mAttendedCards.contains(card) || mPresentSids.contains(sid))
        return AlreadyAttended;
    mAttendedCards << card;
    mPresentSids.insert(sid);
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
