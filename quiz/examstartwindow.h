#pragma once

#include "quiz/texamstartwindow.h"

// The control bar of the question-bank class test. It looks and behaves as the paper class
// test's control window, so it is that window under its own name.
class ExamStartWindow : public TExamStartWindow
{
    Q_OBJECT
public:
    explicit ExamStartWindow(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
