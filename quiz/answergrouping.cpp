/*
 * Sorts a question's answers into groups and reduces or orders those groups. Both byAnswer forms
 * build a map sorted by key; keepCommonest shrinks such a map in place, and keysBySize lists its
 * keys. Both of these rely on largestKey for size and ties, so equal groups come out in the same
 * order everywhere. There is no shared state.
 */
#include "quiz/answergrouping.h"

#include "quiz/answerstatistics.h"

#include <QSet>

AnswerGrouping::Groups AnswerGrouping::byAnswer(const QList<AnswerEntry> &answers, const KeyFunction &key)
{
    Groups groups;
    for (const AnswerEntry &entry : answers)
        groups[key ? key(entry) : entry.answer].append(entry);
    return groups;
}

AnswerGrouping::Groups AnswerGrouping::byAnswer(const QList<AnswerEntry> &answers, const QStringList &keys)
{
    Groups groups;
    for (const QString &k : keys)
        groups.insert(k, {});
    for (const AnswerEntry &entry : answers) {
        auto it = groups.find(entry.answer);
        // An answer outside `keys` is dropped here, so the group sizes may add up to less than the
        // number of answers.
        if (it != groups.end())
            it->append(entry);
    }
    return groups;
}

QList<AnswerEntry> AnswerGrouping::withoutAnswer(const QList<AnswerEntry> &answers,
                                                 const QList<Student> &roster, int status)
{
    QSet<int> answered;
    for (const AnswerEntry &entry : answers)
        answered.insert(entry.sid);
    QList<AnswerEntry> missing;
    for (const Student &student : roster) {
        if (answered.contains(student.sid))
            continue;
        AnswerEntry entry;
        entry.sid = student.sid;
        entry.status = status;
        entry.answerTime = 0;
        entry.answer = AnswerStatistics::kNoAnswer;
        missing.append(entry);
    }
    return missing;
}

void AnswerGrouping::keepCommonest(Groups &groups, const QString &rightAnswer)
{
    Groups work;
    // Everything moves to `work`, and only what is put back survives. The two fixed groups leave
    // first so that they cannot use up one of the two places for the largest.
    work.swap(groups);
    if (work.contains(rightAnswer))
        groups.insert(rightAnswer, work.take(rightAnswer));
    if (work.contains(AnswerStatistics::kNoAnswer))
        groups.insert(AnswerStatistics::kNoAnswer, work.take(AnswerStatistics::kNoAnswer));
    if (work.size() < 3) {
        for (auto it = work.cbegin(); it != work.cend(); ++it)
            groups.insert(it.key(), it.value());
        return;
    }
    // With AB 4, AC 4, BD 1 and CD 2 left, AB and AC stay and "other" gets 3 entries. With exactly
    // three left, "other" holds just the third.
    for (int kept = 0; kept < 2; ++kept) {
        const QString key = largestKey(work);
        groups.insert(key, work.take(key));
    }
    QList<AnswerEntry> other;
    for (auto it = work.cbegin(); it != work.cend(); ++it)
        other += it.value();
    groups.insert(AnswerStatistics::kOther, other);
}

QString AnswerGrouping::largestKey(const Groups &groups)
{
    QString best;
    // Starting below 0 lets an empty group win. From 0 its key would not be returned, and
    // keysBySize, which removes the returned key each round, would not end.
    int bestSize = -1;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (it.value().size() > bestSize) {
            best = it.key();
            bestSize = it.value().size();
        }
    }
    return best;
}

QStringList AnswerGrouping::keysBySize(const Groups &groups)
{
    QStringList keys;
    Groups rest = groups;
    while (!rest.isEmpty()) {
        const QString key = largestKey(rest);
        rest.remove(key);
        keys.append(key);
    }
    return keys;
}
