/*
 * Turns the paper's questions into generic rows and hands them, with the records and a factory for
 * the row widgets, to the base class's build.
 */
#include "quiz/texaminationquestionlist.h"

#include "quiz/texaminationquestionitem.h"

TExaminationQuestionList::TExaminationQuestionList(const StudentData &roster,
                                                   const QList<ExamPaperQuestion> &questions,
                                                   const QList<ExamRecordQuestion> &records, QWidget *parent)
    : ExamQuestionListBase(roster, parent), mQuestions(questions)
{
    QList<ExamQuestionRow> rows;
    for (const ExamPaperQuestion &question : questions)
        rows << ExamQuestionRow::fromPaper(question);
    // The factory makes each item a child of the content widget, so the items are deleted along
    // with it.
    build(rows, records, [](QWidget *content) { return new TExaminationQuestionItem(content); });
}
