#pragma once

#include "quiz/texaminationquestionitem.h"

struct TikuQuestion;

// A question row of the question-bank class test: the paper test's row, filled from a
// question-bank question.
class ExamQuestionItem : public TExaminationQuestionItem
{
    Q_OBJECT
public:
    explicit ExamQuestionItem(QWidget *parent = nullptr);

    void setQuestion(const TikuQuestion &question);
};
