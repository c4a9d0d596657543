#pragma once

#include <QMap>
#include <QString>

class StudentData;

// The votes of one yes/no vote, one per student: the latest vote from any of a student's cards
// replaces the earlier one. "Y" agrees; anything else, an empty vote too, disagrees.
class VoteTally
{
public:
    struct Result
    {
        int agree = 0;
        int disagree = 0;
        int notVoted = 0;
    };

    void clear() { mVotes.clear(); }
    // False, and nothing kept, for a card that belongs to nobody in the roster.
    bool record(const QString &card, const QString &vote, const StudentData &roster);
    // Students who voted.
    int count() const { return mVotes.size(); }
    Result result(int rosterSize) const;

private:
    QMap<int, QString> mVotes; // sid -> latest vote
};
