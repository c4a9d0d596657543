#pragma once

#include "cloud/examrecordquestion.h"

#include <QList>
#include <QString>

struct ExamPaperQuestion;
struct TikuQuestion;

// What a row of a class test's question list shows of a question, whichever kind of paper it
// comes from, and how recorded answers are matched to it.
struct ExamQuestionRow
{
    QString typeName;
    int score = 0;
    // The id under which records keep the question's answers.
    int recordId = 0;
    QString rightAnswer;
    // The test pauses after this question: a yellow line under the row.
    bool pauseAfter = false;

    // Paper questions are recorded under their `id`.
    static ExamQuestionRow fromPaper(const ExamPaperQuestion &question);
    // Question-bank questions are recorded under their `questionId` and never pause.
    static ExamQuestionRow fromBank(const TikuQuestion &question);

    struct Counts
    {
        int right = 0;
        int wrong = 0;
        int unanswered = 0;
    };
    // The answers of every record entry of this question, right ones equal to the right answer.
    // The students who did not answer are the class size minus the others, never below 0:
    // students who have left the class may still have recorded answers.
    Counts count(const QList<ExamRecordQuestion> &records, int classSize) const;
    static int unansweredOf(int classSize, int right, int wrong);
};
