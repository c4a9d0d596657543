#pragma once

#include "foundation/student.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class StudentData;

// Who has checked in during one attendance run. A student counts once, whichever of their cards
// checks in and however often; cards that belong to nobody in the roster are not counted.
class AttendanceTally
{
public:
    enum Result { Counted, UnknownCard, AlreadyAttended };

    void clear();
    // The card address as the station reports it (any case).
    Result checkIn(const QString &mac, const StudentData &roster);

    // Students present, not cards.
    int presentCount() const { return mPresentSids.size(); }
    // The accepted cards, upper case, in the order they checked in.
    QStringList attendedCards() const { return mAttendedCards; }
    // In roster order; the two lists together are the roster.
    QList<Student> presentStudents(const QList<Student> &roster) const;
    QList<Student> absentStudents(const QList<Student> &roster) const;

private:
    QStringList mAttendedCards;
    QSet<int> mPresentSids;
};
