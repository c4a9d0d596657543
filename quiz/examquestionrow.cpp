/*
 * Reduces paper and question-bank questions to the same row data, then counts recorded answers
 * against it. The recordId chosen by fromPaper() or fromBank() decides which records count()
 * finds.
 */
#include "quiz/examquestionrow.h"

#include "cloud/exampaperquestion.h"
#include "cloud/tikuquestion.h"

ExamQuestionRow ExamQuestionRow::fromPaper(const ExamPaperQuestion &question)
{
    ExamQuestionRow row;
    row.typeName = question.typeName;
    row.score = question.score;
    row.recordId = question.id;
    row.rightAnswer = question.answer;
    row.pauseAfter = question.pause == 1;
    return row;
}

ExamQuestionRow ExamQuestionRow::fromBank(const TikuQuestion &question)
{
    ExamQuestionRow row;
    row.typeName = question.typeName;
    row.score = question.score;
    row.recordId = question.questionId;
    row.rightAnswer = question.rightAnswer;
    return row;
}

// Goes through all records without stopping at the first match, so several entries for one
// question add up. An answer that is not exactly equal to rightAnswer counts as wrong.
ExamQuestionRow::Counts ExamQuestionRow::count(const QList<ExamRecordQuestion> &records, int classSize) const
{
    Counts counts;
    for (const ExamRecordQuestion &record : records) {
        if (record.id != recordId)
            continue;
        for (const StudentAnswer &answer : record.answers) {
            if (answer.answer == rightAnswer)
                ++counts.right;
            else
                ++counts.wrong;
        }
    }
    counts.unanswered = unansweredOf(classSize, counts.right, counts.wrong);
    return counts;
}

int ExamQuestionRow::unansweredOf(int classSize, int right, int wrong)
{
    // In a class of 30, 20 right and 5 wrong leave 5; 28 right and 4 wrong give -2, raised to 0.
    return qMax(0, classSize - right - wrong);
}
