#include "quiz/tmultiplechoiceresultwindow.h"

#include "quiz/answerstatistics.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultviewparts.h"
#include "quiz/rightanswerwidget.h"

#include <algorithm>

TMultipleChoiceResultWindow::TMultipleChoiceResultWindow(const StudentData &roster, QWidget *parent)
    : TResultWindow(roster, ResultViewParts::letterOptions(ResultViewParts::choiceLetters()), parent)
{
    picker()->setMultiSelect(true);
    mAnswerChart = ResultViewParts::answerChart(pagesContainer());
    connect(mAnswerChart, &HistogramWidget::item_click, this,
            &TMultipleChoiceResultWindow::onAnswerItemClicked);
    // The choice windows show themselves as soon as they are made.
    show();
}

QString TMultipleChoiceResultWindow::comparableAnswer(const QString &answer)
{
    if (answer == AnswerStatistics::kNoAnswer)
        return answer;
    return AnswerStatistics::normalizedMultipleAnswer(answer);
}

AnswerGrouping::Groups TMultipleChoiceResultWindow::answerGroups() const
{
    AnswerGrouping::Groups groups = AnswerGrouping::byAnswer(answers());
    AnswerGrouping::keepCommonest(groups, rightAnswer());
    return groups;
}

void TMultipleChoiceResultWindow::refreshCharts()
{
    const int n = answers().size();
    showTimes(n);

    auto colouredBar = [](const QString &label, const QColor &colour, int value) {
        HistogramBar bar;
        bar.kind = 2;
        bar.label = label;
        bar.color = colour;
        bar.value = value;
        bar.rightValue = value;
        return bar;
    };

    const QString right = rightAnswer();
    mAnswerBars.clear();
    AnswerGrouping::Groups rest = groups();
    // The right answer comes first, even when nobody gave it.
    if (!right.isEmpty()) {
        if (rest.contains(right)) {
            mAnswerBars.append(colouredBar(right, QColor(Qt::green), rest.take(right).size()));
        } else {
            HistogramBar bar;
            bar.kind = 0;
            bar.label = right;
            mAnswerBars.append(bar);
        }
    }
    // Recorded answers may come from students who have since left the class: more answers than
    // roster students must not draw a bar below the axis.
    const int noAnswerCount = std::max(0, rosterSize() - n);
    rest.remove(AnswerStatistics::kNoAnswer);
    const int otherCount = rest.take(AnswerStatistics::kOther).size();
    for (const QString &key : AnswerGrouping::keysBySize(rest))
        mAnswerBars.append(colouredBar(key, barColor(right, key), rest.value(key).size()));
    if (otherCount >= 1) {
        mAnswerBars.append(
            colouredBar(ResultViewParts::kOtherLabel, barColor(right, AnswerStatistics::kOther), otherCount));
    }
    mAnswerBars.append(colouredBar(ResultViewParts::kNoAnswerLabel, QColor(Qt::gray), noAnswerCount));

    if (!right.isEmpty()) {
        QStringList letters;
        for (const QChar letter : right)
            letters.append(QString(letter));
        picker()->setCheckedValues(letters);
    }

    mAnswerChart->setBars(mAnswerBars);
}

void TMultipleChoiceResultWindow::onAnswerItemClicked(int, QString text)
{
    showAnswerList(text);
}
