#pragma once

#include <QString>

class StudentData;

// Takes a card address as the station reports it to the student who holds that card. The roster
// keeps card addresses upper-cased and compares them exactly, while a station may report them in
// lower case: every answer, check-in, vote, shake or election from a card comes through here, so
// the rule lives in one place.
class CardIntake
{
public:
    struct Card
    {
        // The address as the roster keeps it.
        QString address;
        // The student holding the card, -1 when nobody in the roster does.
        int sid = -1;
    };

    explicit CardIntake(const StudentData &roster) : mRoster(roster) {}

    // The roster's form of a reported address.
    static QString address(const QString &reported);

    Card take(const QString &reported) const;
    int studentOf(const QString &reported) const { return take(reported).sid; }

private:
    const StudentData &mRoster;
};
