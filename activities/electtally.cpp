/*
 * Counts an election by keeping each voter's latest answer and moving votes between candidates
 * when it changes. Letters lead to candidate ids, and ids to counts.
 */
#include "activities/electtally.h"

#include <QDebug>

QString ElectTally::letterFor(int index)
{
    return QString(QChar(QLatin1Char('A').unicode() + index - 1));
}

QStringList ElectTally::rankLabels(const QList<int> &sortedVotes)
{
    QStringList labels;
    int rank = 1;
    // Votes of 5, 5, 3 and 0 give "No 1", "No 1", "2" and an empty label.
    for (int i = 0; i < sortedVotes.size(); ++i) {
        if (i > 0 && sortedVotes.at(i) != sortedVotes.at(i - 1))
            ++rank;
        if (sortedVotes.at(i) <= 0)
            labels << QString();
        else if (rank == 1)
            labels << QStringLiteral("No 1");
        else
            labels << QString::number(rank);
    }
    return labels;
}

int ElectTally::barValue(int votes, int classSize, int previous)
{
    if (classSize <= 0)
        return previous;
    // Integer division drops the fraction: 1 vote in a class of 30 gives 3.
    return qBound(0, votes * 100 / classSize, 100);
}

void ElectTally::setCandidates(const QList<Student> &candidates)
{
    mLetters.clear();
    for (int i = 0; i < candidates.size(); ++i)
        mLetters.insert(letterFor(i + 1), candidates.at(i).sid);
}

void ElectTally::clearVotes()
{
    mAnswers.clear();
    mTallies.clear();
}

QList<ElectTally::Change> ElectTally::answer(int voterSid, const QString &answer)
{
    QList<Change> changes;
    const auto earlier = mAnswers.constFind(voterSid);
    if (earlier != mAnswers.constEnd()) {
        const int before = candidateOf(earlier.value());
        // The second test keeps a choice that has no count from being taken down to -1.
        if (before >= 0 && mTallies.contains(before)) {
            const int value = --mTallies[before];
            changes.append({before, value});
        }
    }
    // Stored even when the letter belongs to nobody: the student still counts as a voter, and the
    // earlier vote stays withdrawn.
    mAnswers.insert(voterSid, answer);

    const int chosen = candidateOf(answer);
    if (chosen >= 0) {
        const int value = ++mTallies[chosen];
        qDebug().noquote() << QStringLiteral("count ") + QString::number(value);
        changes.append({chosen, value});
    }
    return changes;
}
