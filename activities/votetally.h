#pragma once

#include <QMap>
#include <QString>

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
    // The student's latest vote.
    void record(int sid, const QString &vote) { mVotes.insert(sid, vote); }
    // Students who voted.
    int count() const { return mVotes.size(); }
    Result result(int rosterSize) const;

private:
    QMap<int, QString> mVotes; // sid -> latest vote
};
