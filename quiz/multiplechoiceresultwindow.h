#pragma once

#include "quiz/choiceresultwindow.h"

#include <QString>

// The phone's result window of a multiple-choice question. Each whole answer is a bar of its
// own: the right answer first, then the other answers the grouping kept, the largest first,
// then the rare ones merged as "其他" and the students without an answer. Its one right-answer
// button is the right answer the window was made for.
class MultipleChoiceResultWindow : public ChoiceResultWindow
{
    Q_OBJECT
public:
    explicit MultipleChoiceResultWindow(const QString &rightAnswer, QWidget *parent = nullptr);

    QString rightAnswer() const { return mRightAnswer; }

protected:
    QList<HistogramBar> buildAnswerBars(const AnswerStatistics &statistics) const override;
    QString pickerAnswer(const QString &rightAnswer) const override;

private:
    // In the one form answers are grouped in, so that "CA" finds the group "AC".
    QString mRightAnswer;
};
