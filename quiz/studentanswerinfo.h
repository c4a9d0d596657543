#pragma once

#include "quiz/answerentry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The answer list of the quick question's upload: a compact JSON array with one object per answer
// in the order of the answers, its keys "answerTime" (the start time plus the answer's
// milliseconds, "yyyy-MM-dd hh:mm:ss"), "sid" and "status" (the answer equals the right answer).
class StudentAnswerInfo
{
public:
    static QByteArray toJson(const QDateTime &startTime, const QList<AnswerEntry> &answers,
                             const QString &rightAnswer);
};
