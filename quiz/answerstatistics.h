#pragma once

#include "quiz/answerentry.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class StudentData;

// All answers of one question, the right answer and the answers grouped by their text. Filled
// from the phone's answer list for the phone-driven result windows; the station-driven windows
// only hand their grouped answers around in it. A plain value, copied freely.
class AnswerStatistics
{
public:
    // Answer texts besides the answers themselves.
    static const QString kNoAnswer; // "noanswer": a student who sent nothing
    static const QString kOther;    // "other": the rare multiple answers merged into one group
    // Question-type words between the hub and the result windows.
    static const QString kSingleChoice;
    static const QString kMultipleChoice;
    static const QString kTrueFalse;

    // Empties `answers` and refills it from a JSON array of {"sid", "status", "answerTime",
    // "answer"} objects, then adds a "noanswer" entry for every roster student without one.
    // With an upload time ("yyyy-MM-dd HH:mm:ss", the question's start) "answerTime" is a
    // date-time of the same format; without one it is whole seconds. Text that is not JSON
    // leaves `answers` empty. `groups` is not touched.
    void parseAnswerInfo(const QByteArray &answerInfo, const QString &uploadTime, const StudentData &roster);

    // Rebuilds `groups` from `answers`. A multiple-choice question keeps the right answer,
    // "noanswer" and the two largest other answers, and merges the rest into "other".
    void groupByAnswer(const QString &questionType);

    // Forgets the right answer, the answers and their groups: a view opened before the next
    // question's first answer shows zero counts, never the last question's.
    void clear();

    // A multiple answer in the one form answers are compared in: letters upper-cased, sorted,
    // each once ("ba", "BAB" and "AB" are all "AB"). Texts that are not letters stay as they are.
    static QString normalizedMultipleAnswer(const QString &answer);

    QString rightAnswer;
    QList<AnswerEntry> answers;
    QMap<QString, QList<AnswerEntry>> groups;
};
