#include "quiz/examquestionlist.h"

#include "quiz/examquestionitem.h"

#include <QDebug>

ExamQuestionList::ExamQuestionList(const StudentData &roster, const QList<TikuQuestion> &questions,
                                   const QList<ExamRecordQuestion> &records, QWidget *parent)
    : ExamQuestionListBase(roster, parent), mQuestions(questions)
{
    qInfo().noquote() << "new ExamQuestionList: " << questions.size() << records.size();
    QList<ExamQuestionRow> rows;
    for (const TikuQuestion &question : questions)
        rows << ExamQuestionRow::fromBank(question);
    build(rows, records, [](QWidget *content) { return new ExamQuestionItem(content); });
    qInfo().noquote() << "new ExamQuestionList end";
}
