#pragma once

#include "cloud/exampaperquestion.h"
#include "cloud/examrecordquestion.h"
#include "cloud/tikuquestion.h"

#include <QList>

class QWidget;
struct FeatureServices;

// How a class test opens the badge award window that follows it, without knowing the rewards
// folder that builds it. Each returns the window unshown, without parent, deleting itself on
// close; the test moves it, shows it and closes it when the test closes. The window counts each
// student's answers equal to the questions' right answers (and their scores) from `answers`, and
// works with the `services` it is handed.
//
// Implemented by the rewards folder and provided to the feature registry by its install
// function; while none is provided the test logs and opens nothing.
class ExamBadgeWindows
{
public:
    virtual ~ExamBadgeWindows() = default;

    // After a class test from an exam paper.
    virtual QWidget *createForPaper(const FeatureServices &services,
                                    const QList<ExamPaperQuestion> &questions,
                                    const QList<ExamRecordQuestion> &answers) = 0;
    // After a class test from the question bank.
    virtual QWidget *createForQuestionBank(const FeatureServices &services,
                                           const QList<TikuQuestion> &questions,
                                           const QList<ExamRecordQuestion> &answers) = 0;
};
