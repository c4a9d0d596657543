#pragma once

#include "foundation/student.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The counting of one election: the letter of each candidate and every voter's latest letter.
// Candidates and voters are students (by id): two students of one name stay two candidates, and
// a student with several cards has one vote, the latest letter from any of them.
class ElectTally
{
public:
    struct Change
    {
        int sid;
        int votes;
    };

    // "A" for 1, "B" for 2 and so on.
    static QString letterFor(int index);
    // Rank labels for vote counts sorted most first: the top count (above 0) is "No 1", lower
    // ones their rank (equal counts share one, the next different count takes the next number),
    // rows without votes get no label.
    static QStringList rankLabels(const QList<int> &sortedVotes);
    // The bar's percent of the class; `previous` stays when the class size is unknown (0).
    static int barValue(int votes, int classSize, int previous);

    // Gives the students the letters A, B, ... in this order; earlier letters are forgotten.
    void setCandidates(const QList<Student> &candidates);
    // A new vote: no voters, no tallies.
    void clearVotes();
    // Records the voter's answer, replacing their earlier one. Returns the candidates whose
    // tally changed, with the new value (the earlier choice first, then the new one).
    QList<Change> answer(int voterSid, const QString &answer);

    int voterCount() const { return mAnswers.size(); }
    int votes(int candidateSid) const { return mTallies.value(candidateSid, 0); }
    // -1 when the letter belongs to nobody.
    int candidateOf(const QString &letter) const { return mLetters.value(letter, -1); }
    const QMap<QString, int> &letters() const { return mLetters; }

private:
    QMap<int, QString> mAnswers; // voter sid -> latest answer of the current vote
    QMap<QString, int> mLetters; // letter -> candidate sid
    QMap<int, int> mTallies;     // candidate sid -> votes of the current vote
};
