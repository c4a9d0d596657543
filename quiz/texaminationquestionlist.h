#pragma once

#include "cloud/exampaperquestion.h"
#include "quiz/examquestionlistbase.h"

class StudentData;

// The question list of the paper class test: rows built from the paper's questions, recorded
// answers matched by question id, a yellow line under a question after which the test pauses.
class TExaminationQuestionList : public ExamQuestionListBase
{
    Q_OBJECT
public:
    TExaminationQuestionList(const StudentData &roster, const QList<ExamPaperQuestion> &questions,
                             const QList<ExamRecordQuestion> &records, QWidget *parent = nullptr);

    QList<ExamPaperQuestion> questions() const { return mQuestions; }

private:
    QList<ExamPaperQuestion> mQuestions;
};
