#pragma once

#include "cloud/exampaperquestion.h"
#include "cloud/examrecordquestion.h"
#include "cloud/tikuquestion.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class StudentData;

// Who earned a badge in a class test, without a screen: each student's points and right answers
// over the test's questions, the students at or above a threshold of either, and the texts the
// award window shows and speaks about them.
//
// Answers are compared in one form: letters upper-cased, sorted and each kept once, so that a
// card's "DB" is right for "BD"; true and false stay "Y" and "N". A question without a right
// answer has no right answers.
class ExamBadgeQualifier
{
public:
    enum Criterion { ByPoint, ByCount };

    // A question as the count needs it: the id the answer records carry, the right answer, the
    // points it is worth.
    struct Question
    {
        int id = 0;
        QString rightAnswer;
        int score = 0;
    };

    static QList<Question> fromPaper(const QList<ExamPaperQuestion> &questions);
    static QList<Question> fromQuestionBank(const QList<TikuQuestion> &questions);

    ExamBadgeQualifier(const QList<Question> &questions, const QList<ExamRecordQuestion> &answers);

    // Students with at least `threshold` points or right answers, in ascending order of id.
    // Students without a right answer never qualify.
    QList<int> qualifying(Criterion criterion, int threshold) const;

    int points(int sid) const { return mPoints.value(sid); }
    int rightAnswers(int sid) const { return mRightAnswers.value(sid); }

    // "刘佳怡、黄可馨等共<font color = #ff734f >5</font>人": the roster names of the first two
    // students (those the roster lacks are left out), "等共" when more than two, then the count.
    static QString description(const StudentData &roster, const QList<int> &sids);

    // The one form answers are compared in.
    static QString comparable(const QString &answer);

private:
    QHash<int, int> mPoints;
    QHash<int, int> mRightAnswers;
};
