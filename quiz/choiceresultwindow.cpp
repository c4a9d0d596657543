/*
 * Keeps the bars of both views of a choice question ready and shows one of them in a single chart.
 * setAnswerStatistics computes both sets, showView picks the view, and each ends up in showChart,
 * which draws from the stored members. The two may therefore come in either order. A derived
 * window varies the buttons, the answer bars and the form of the right answer.
 */
#include "quiz/choiceresultwindow.h"

#include "foundation/ilabel.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultviewparts.h"
#include "quiz/rightanswerwidget.h"

namespace {

QStringList choiceLetters()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
            QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
}

} // namespace

ChoiceResultWindow::ChoiceResultWindow(QWidget *parent)
    : ChoiceResultWindow(ResultViewParts::letterOptions(choiceLetters()), parent)
{
}

// The options come as an argument because a virtual call made in this constructor would not reach
// a derived class's override.
ChoiceResultWindow::ChoiceResultWindow(const QList<AnswerOption> &options, QWidget *parent)
    : ResultWindow(parent)
{
    mAnswerLabel = createAnswerCaption(80, 5, 40, 40, 15);
    mRightAnswerPicker = placed(new RightAnswerWidget(options, this), 120, 5, 300, 40);
    mChart = createChart();
}

HistogramBar ChoiceResultWindow::answerBar(const QString &label, int value)
{
    HistogramBar bar;
    bar.kind = 0;
    bar.label = label;
    bar.value = value;
    return bar;
}

QList<HistogramBar> ChoiceResultWindow::buildAnswerBars(const AnswerStatistics &statistics) const
{
    QList<HistogramBar> bars;
    // Bars follow the fixed letters, not the groups present: the chart has seven bars, and a group
    // under another key gets none.
    for (const QString &letter : choiceLetters())
        bars.append(answerBar(letter, groupSize(statistics, letter)));
    bars.append(
        answerBar(ResultViewParts::kNoAnswerLabel, groupSize(statistics, AnswerStatistics::kNoAnswer)));
    return bars;
}

void ChoiceResultWindow::setAnswerStatistics(const AnswerStatistics &statistics)
{
    // The time total is divided by the number of students who answered, not by the size of the
    // class.
    const AnswerTimes times = answerTimes(statistics, answeredCount(statistics));
    mTimeBars = times.bars;
    mAverageTimeMs = times.averageMs;
    mAnswerBars = buildAnswerBars(statistics);
    showRightAnswer(mAnswerLabel, mRightAnswerPicker, pickerAnswer(statistics.rightAnswer));
    // Comes last, as it reads the bars and the average stored above.
    showChart();
}

void ChoiceResultWindow::showView(const QString &view)
{
    // An unknown word leaves mView alone, so later statistics still go to the view chosen before.
    if (view == kResultView || view == kTimeView) {
        mView = view;
        showChart();
    }
    showAnimation();
}

// mView is empty until showView has received a known word; until then neither branch runs and the
// bars just wait in their members.
void ChoiceResultWindow::showChart()
{
    if (mView == kResultView) {
        ResultViewParts::showAnswerChartTexts(mChart);
        mChart->setBars(mAnswerBars);
    } else if (mView == kTimeView) {
        ResultViewParts::showTimeChartTexts(mChart, mAverageTimeMs);
        mChart->setBars(mTimeBars);
    }
}

void ChoiceResultWindow::scaleChildren(float sx, float sy)
{
    mRightAnswerPicker->scale(sx, sy);
    mChart->scale(sx, sy);
    mAnswerLabel->scale(sx, sy);
    // The font is fitted after the label has been scaled, not before.
    fitLabelFont(mAnswerLabel);
}
