#include "quiz/examstartwindow.h"

ExamStartWindow::ExamStartWindow(QWidget *parent) : TExamStartWindow(parent) {}

// The bar has a fixed size and lays nothing out again.
void ExamStartWindow::resizeEvent(QResizeEvent *) {}
