#pragma once

#include "quiz/histogrambar.h"
#include "quiz/tresultwindow.h"

#include <QList>
#include <QString>

class HistogramWidget;
class StudentData;

// The result window of a multiple-choice question (any of the letters A to F). Each whole answer
// string is an answer of its own: "AB" and "ABD" are different answers, and only the whole right
// answer is right. The answer page has one bar per answer string, the right answer first; past
// two other answers the rarer ones are merged into "其他". The right answer is the set of letters
// checked in the picker.
//
// Letters are compared as a set: every answer, recorded or collected, and every right answer is
// put into one form first (upper case, sorted, each letter once), so a card's "BA" is "AB".
class TMultipleChoiceResultWindow : public TResultWindow
{
    Q_OBJECT
public:
    explicit TMultipleChoiceResultWindow(const StudentData &roster, QWidget *parent = nullptr);

    QList<HistogramBar> answerBars() const { return mAnswerBars; }
    HistogramWidget *answerChart() const { return mAnswerChart; }
    QWidget *chartsContainer() const { return pagesContainer(); }

    // The one form answers are compared and grouped in; "noanswer" stays as it is.
    static QString comparableAnswer(const QString &answer);

public Q_SLOTS:
    void onAnswerItemClicked(int index, QString text);

protected:
    AnswerGrouping::Groups answerGroups() const override;
    void refreshCharts() override;
    QString comparableForm(const QString &answer) const override { return comparableAnswer(answer); }

private:
    HistogramWidget *mAnswerChart = nullptr;
    QList<HistogramBar> mAnswerBars;
};
