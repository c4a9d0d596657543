#pragma once

#include "quiz/answeroption.h"
#include "quiz/histogrambar.h"
#include "quiz/resultwindow.h"

#include <QList>
#include <QStringList>

// The phone's result window of a single-choice question: one chart that shows either a bar per
// option letter A to F and the students without an answer, or how fast the class answered.
// Always six letters: the phone does not say how many options the question had.
class ChoiceResultWindow : public ResultWindow
{
    Q_OBJECT
public:
    explicit ChoiceResultWindow(QWidget *parent = nullptr);

    void setAnswerStatistics(const AnswerStatistics &statistics) override;
    // "result_distribution": the answer bars; "time_distribution": the time bars; any word
    // fades the window in, another word leaving the chart as it was.
    void showView(const QString &view) override;

    HistogramWidget *chart() const { return mChart; }
    ILabel *answerLabel() const { return mAnswerLabel; }
    RightAnswerWidget *rightAnswerPicker() const { return mRightAnswerPicker; }
    QList<HistogramBar> answerBars() const { return mAnswerBars; }
    QList<HistogramBar> timeBars() const { return mTimeBars; }

protected:
    // For the multiple-choice window: the same layout with its own right-answer buttons.
    ChoiceResultWindow(const QList<AnswerOption> &options, QWidget *parent);

    // The bars of the answer view.
    virtual QList<HistogramBar> buildAnswerBars(const AnswerStatistics &statistics) const;
    // The right answer as the buttons hold it.
    virtual QString pickerAnswer(const QString &rightAnswer) const { return rightAnswer; }
    void scaleChildren(float sx, float sy) override;

    // A plain bar of the answer view.
    static HistogramBar answerBar(const QString &label, int value);

private:
    void showChart();

    ILabel *mAnswerLabel = nullptr;
    RightAnswerWidget *mRightAnswerPicker = nullptr;
    HistogramWidget *mChart = nullptr;
    QList<HistogramBar> mAnswerBars;
    QList<HistogramBar> mTimeBars;
    qint64 mAverageTimeMs = 0;
    // The view the phone asked for last, so that statistics handed over later show at once.
    QString mView;
};
