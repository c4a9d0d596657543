#pragma once

#include "quiz/texaminationquestionitem.h"

// A question row of the question-bank class test: the paper test's row, filled by its
// list from a question-bank question.
class ExamQuestionItem : public TExaminationQuestionItem
{
    Q_OBJECT
public:
    explicit ExamQuestionItem(QWidget *parent = nullptr);
};
