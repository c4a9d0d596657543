#pragma once

#include "foundation/cardintake.h"
#include "foundation/student.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Who has checked in during one attendance run. A student counts once, whichever of their cards
// checks in and however often. Cards of nobody in the roster stop at the round's intake.
class AttendanceTally
{
public:
    enum Result { Counted, AlreadyAttended };

    void clear();
    // A card of a student in the roster, as CardIntake takes it.
    Result checkIn(const CardIntake::Card &card);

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
