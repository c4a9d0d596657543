#pragma once

#include "cloud/examrecord.h"
#include "cloud/tikuexam.h"
#include "cloud/tikuoption.h"
#include "cloud/tikutextbook.h"
#include "cloud/usertextbook.h"

#include <QList>

// What the question-bank requests keep for the windows: the filter vocabulary, the teacher's
// chosen textbook, the textbooks of a subject and level, one page of exams (with the questions of
// those opened) and a class's earlier answerings of an exam.
class QuestionBankStore
{
public:
    // Forgets the lists at a logout. The chosen textbook stays as the next starting filter.
    void clear();

    QList<TikuOption> subjects;
    QList<TikuOption> levels;
    QList<TikuOption> tags;
    UserTextbook userTextbook;
    QList<TikuTextbook> textbooks;
    QList<TikuExam> exams;
    QList<ExamRecord> examRecords;
};
