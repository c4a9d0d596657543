#pragma once

#include "cloud/exampaperquestion.h"
#include "cloud/examrecordquestion.h"
#include "cloud/tikuquestion.h"

#include <QList>

#include <functional>

class QWidget;

// How a class test opens the badge award window that follows it, without knowing the rewards
// folder that builds it. Each returns the window unshown, without parent, deleting itself on
// close; the test moves it, shows it and closes it when the test closes. The window counts each
// student's answers equal to the questions' right answers (and their scores) from `answers`.
//
// Set once at start-up by the rewards folder's install function; empty until then (the test
// logs and opens nothing). Tests set them directly.
struct ExamBadgeHooks
{
    // After a class test from an exam paper.
    inline static std::function<QWidget *(const QList<ExamPaperQuestion> &questions,
                                          const QList<ExamRecordQuestion> &answers)>
        createForPaper;
    // After a class test from the question bank.
    inline static std::function<QWidget *(const QList<TikuQuestion> &questions,
                                          const QList<ExamRecordQuestion> &answers)>
        createForQuestionBank;
};
