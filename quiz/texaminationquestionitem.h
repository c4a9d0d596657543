#pragma once

#include "foundation/iwidget.h"

class ExamProgressBar;
class QLabel;

// One question row of a class test's question list: number, type, points and the bar of right,
// wrong and unanswered students. A tap emits clicked().
class TExaminationQuestionItem : public IWidget
{
    Q_OBJECT
public:
    explicit TExaminationQuestionItem(QWidget *parent = nullptr);

    void setNumber(int number);
    // The type label and the "%1分" points label, for any kind of question.
    void setTypeAndScore(const QString &typeName, int score);
    void setCounts(int right, int wrong, int unanswered);

    QLabel *numberLabel() const { return mNumberLabel; }
    QLabel *typeLabel() const { return mTypeLabel; }
    QLabel *scoreLabel() const { return mScoreLabel; }
    ExamProgressBar *bar() const { return mBar; }

private:
    QLabel *mNumberLabel = nullptr;
    QLabel *mTypeLabel = nullptr;
    QLabel *mScoreLabel = nullptr;
    ExamProgressBar *mBar = nullptr;
};
