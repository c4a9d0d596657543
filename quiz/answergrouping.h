#pragma once

#include "foundation/student.h"
#include "quiz/answerentry.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The answers of a question grouped by answer text, as the result windows list the students
// behind an answer. Each question type groups a little differently (every text, only "Y" and
// "N", or the commonest multiple answers with the rest merged), so the steps are separate.
class AnswerGrouping
{
public:
    using Groups = QMap<QString, QList<AnswerEntry>>;
    // The key an answer is grouped under; an empty function keys by the answer text itself.
    using KeyFunction = std::function<QString(const AnswerEntry &)>;

    // Every entry, in order, under its key; a key exists from its first entry on.
    static Groups byAnswer(const QList<AnswerEntry> &answers, const KeyFunction &key = KeyFunction());
    // Only the entries whose answer is one of `keys`; each of them is present, possibly empty.
    static Groups byAnswer(const QList<AnswerEntry> &answers, const QStringList &keys);

    // One "noanswer" entry (time 0, the given status) for every roster student, in roster order,
    // whose sid no entry of `answers` has.
    static QList<AnswerEntry> withoutAnswer(const QList<AnswerEntry> &answers, const QList<Student> &roster,
                                            int status);

    // The reduction of multiple answers: the right answer's group and "noanswer" stay; of the
    // others, fewer than three all stay, else the two largest (the first in key order on equal
    // sizes) stay and the rest are joined, in key order, into one group "other".
    static void keepCommonest(Groups &groups, const QString &rightAnswer);

    // The key of the group with the most entries, the first in key order on equal sizes; empty
    // for no groups.
    static QString largestKey(const Groups &groups);
    // Every key, the largest group first, equal sizes in key order: the order answer bars run in.
    static QStringList keysBySize(const Groups &groups);
};
