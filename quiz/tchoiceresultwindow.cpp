#include "quiz/tchoiceresultwindow.h"

#include "quiz/answerstatistics.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultviewparts.h"

#include <algorithm>

TChoiceResultWindow::TChoiceResultWindow(const StudentData &roster, QWidget *parent)
    : TResultWindow(roster, ResultViewParts::letterOptions(ResultViewParts::choiceLetters()), parent)
{
    mAnswerChart = ResultViewParts::answerChart(pagesContainer());
    connect(mAnswerChart, &HistogramWidget::item_click, this, &TChoiceResultWindow::onAnswerItemClicked);

    for (const QString &letter : ResultViewParts::choiceLetters()) {
        HistogramBar bar;
        bar.kind = 0;
        bar.label = letter;
        mAnswerBars.append(bar);
    }
    HistogramBar none;
    none.kind = 0;
    none.label = ResultViewParts::kNoAnswerLabel;
    none.value = rosterSize();
    none.rightValue = none.value;
    mAnswerBars.append(none);
    mAnswerChart->setBars(mAnswerBars);
    // The choice windows show themselves as soon as they are made.
    show();
}

AnswerGrouping::Groups TChoiceResultWindow::answerGroups() const
{
    return AnswerGrouping::byAnswer(answers());
}

void TChoiceResultWindow::refreshCharts()
{
    const int n = answers().size();
    showTimes(n);

    const QString right = rightAnswer();
    const AnswerGrouping::Groups grouped = groups();
    mAnswerBars.clear();
    for (const QString &letter : ResultViewParts::choiceLetters()) {
        HistogramBar bar;
        bar.label = letter;
        const auto group = grouped.constFind(letter);
        if (group == grouped.cend()) {
            bar.kind = 0;
        } else {
            bar.kind = 2;
            bar.color = barColor(right, letter);
            bar.value = group.value().size();
            bar.rightValue = bar.value;
        }
        mAnswerBars.append(bar);
    }
    HistogramBar none;
    none.kind = 2;
    none.label = ResultViewParts::kNoAnswerLabel;
    none.color = QColor(Qt::gray);
    // Recorded answers may come from students who have since left the class: more answers than
    // roster students must not draw a bar below the axis.
    none.value = std::max(0, rosterSize() - n);
    none.rightValue = none.value;
    mAnswerBars.append(none);

    mAnswerChart->setBars(mAnswerBars);
}

void TChoiceResultWindow::onAnswerItemClicked(int, QString text)
{
    showAnswerList(text);
}
