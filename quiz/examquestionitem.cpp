#include "quiz/examquestionitem.h"

ExamQuestionItem::ExamQuestionItem(QWidget *parent) : TExaminationQuestionItem(parent) {}
