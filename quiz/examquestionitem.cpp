#include "quiz/examquestionitem.h"

#include "cloud/tikuquestion.h"

ExamQuestionItem::ExamQuestionItem(QWidget *parent) : TExaminationQuestionItem(parent) {}

void ExamQuestionItem::setQuestion(const TikuQuestion &question)
{
    setTypeAndScore(question.typeName, question.score);
}
