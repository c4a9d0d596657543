#pragma once

#include "cloud/tikuquestion.h"
#include "quiz/examquestionlistbase.h"

class ExamQuestionItem;
class StudentData;

// The question list of the question-bank class test: rows built from question-bank questions,
// recorded answers matched by their questionId, every line under a row white.
class ExamQuestionList : public ExamQuestionListBase
{
    Q_OBJECT
public:
    ExamQuestionList(const StudentData &roster, const QList<TikuQuestion> &questions,
                     const QList<ExamRecordQuestion> &records, QWidget *parent = nullptr);

    QList<TikuQuestion> questions() const { return mQuestions; }

private:
    QList<TikuQuestion> mQuestions;
};
