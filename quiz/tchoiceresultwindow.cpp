#include "quiz/tchoiceresultwindow.h"

#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/answergrouping.h"
#include "quiz/answerstatistics.h"
#include "quiz/answertimes.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"
#include "quiz/resultviewparts.h"
#include "quiz/rightanswerwidget.h"

#include <QDebug>
#include <QPushButton>

#include <algorithm>

namespace {

using Parts = ResultViewParts;

} // namespace

TChoiceResultWindow::TChoiceResultWindow(QWidget *parent) : TResultWindow(parent)
{
    for (char letter = 'A'; letter <= 'F'; ++letter)
        mLetters.append(QString(QLatin1Char(letter)));

    QWidget *panel = contentPanel();
    mAnswerLabel = Parts::answerCaption(tr("答案"), panel);

    mPicker = new RightAnswerWidget(Parts::letterOptions(mLetters), panel);
    mPicker->setBaseGeometry(scaledInt(60), scaledInt(45), scaledInt(260), scaledInt(40));
    mPicker->setButtonsEnabled(true);
    connect(mPicker, &RightAnswerWidget::right_answer_changed, this,
            &TChoiceResultWindow::onRightAnswerChanged);

    // Twice the panel's width: the answer chart on the left half, the time chart on the right.
    mChartsContainer = Parts::pagesContainer(panel);

    mAnswerChart = Parts::chart(25, mChartsContainer);
    connect(mAnswerChart, &HistogramWidget::item_click, this, &TChoiceResultWindow::onAnswerItemClicked);

    mNextButton = Parts::arrowButton(QStringLiteral(":/timages/t_next.png"), 300, panel);
    connect(mNextButton, &QPushButton::clicked, this, &TChoiceResultWindow::onBtnNextClicked);

    mTimeChart = Parts::chart(437, mChartsContainer);

    mPrevButton = Parts::arrowButton(QStringLiteral(":/timages/t_prev.png"), 0, panel);
    mPrevButton->hide();
    connect(mPrevButton, &QPushButton::clicked, this, &TChoiceResultWindow::onBtnPrevClicked);

    // In the title row, clear of both charts: over the charts it hid the average time and the
    // count over a tall bar for as long as it was offered.
    mUploadButton = Parts::uploadButton(panel);
    connect(mUploadButton, &QPushButton::clicked, this, &TChoiceResultWindow::onBtnUploadResultClicked);

    resize(scaledInt(330), scaledInt(300));

    mTimeBars = AnswerTimes::placeholderBars();
    for (const QString &letter : qAsConst(mLetters)) {
        HistogramBar bar;
        bar.kind = 0;
        bar.label = letter;
        mAnswerBars.append(bar);
    }
    HistogramBar none;
    none.kind = 0;
    none.label = Parts::kNoAnswerLabel;
    none.value = StudentData::instance()->students.size();
    none.rightValue = none.value;
    mAnswerBars.append(none);

    showChart(0);
    showChart(1);
}

void TChoiceResultWindow::setAnswers(const QList<AnswerEntry> &answers)
{
    mAnswers = answers;
    groupAnswers();
    refreshCharts();
}

void TChoiceResultWindow::setRecordAnswers(const ExamRecordQuestion &question, const QString &rightAnswer)
{
    mPicker->setRightAnswer(rightAnswer);
    mPicker->setButtonsEnabled(false);
    mPickable = false;
    mRightAnswer = rightAnswer;
    mAnswers = Parts::recordedAnswers(question, rightAnswer);
    groupAnswers();
    refreshCharts();
}

void TChoiceResultWindow::groupAnswers()
{
    mGroups = AnswerGrouping::byAnswer(mAnswers);
    mGroups.insert(AnswerStatistics::kNoAnswer,
                   AnswerGrouping::withoutAnswer(mAnswers, StudentData::instance()->students, 0));
}

void TChoiceResultWindow::refreshCharts()
{
    const int n = mAnswers.size();
    const AnswerTimes times = AnswerTimes::compute(mAnswers, n);
    mAverageMs = times.averageMs;
    mTimeBars = times.bars;

    mAnswerBars.clear();
    for (const QString &letter : qAsConst(mLetters)) {
        HistogramBar bar;
        bar.label = letter;
        const auto group = mGroups.constFind(letter);
        if (group == mGroups.cend()) {
            bar.kind = 0;
        } else {
            bar.kind = 2;
            bar.color = barColor(mRightAnswer, letter);
            bar.value = group.value().size();
            bar.rightValue = bar.value;
        }
        mAnswerBars.append(bar);
    }
    HistogramBar none;
    none.kind = 2;
    none.label = Parts::kNoAnswerLabel;
    none.color = QColor(Qt::gray);
    // Recorded answers may come from students who have since left the class: more answers than
    // roster students must not draw a bar below the axis.
    none.value = std::max(0, int(StudentData::instance()->students.size()) - n);
    none.rightValue = none.value;
    mAnswerBars.append(none);

    mAnswerChart->setBars(mAnswerBars);
    mTimeChart->setTitle(AnswerTimes::averageTitle(mAverageMs));
    mTimeChart->setBars(mTimeBars);
}

void TChoiceResultWindow::showChart(int index)
{
    if (index == 0) {
        Parts::showAnswerChartTexts(mAnswerChart);
        mAnswerChart->setBars(mAnswerBars);
    } else if (index == 1) {
        Parts::showTimeChartTexts(mTimeChart, mAverageMs);
        mTimeChart->setBars(mTimeBars);
    }
    show();
}

void TChoiceResultWindow::onBtnNextClicked()
{
    Parts::turnPage(mChartsContainer, mNextButton, mPrevButton, true);
}

void TChoiceResultWindow::onBtnPrevClicked()
{
    Parts::turnPage(mChartsContainer, mNextButton, mPrevButton, false);
}

void TChoiceResultWindow::onRightAnswerChanged(QString rightAnswer)
{
    qInfo().noquote() << QStringLiteral("onRightAnswerChanged: ") + rightAnswer;
    mRightAnswer = rightAnswer;
    for (AnswerEntry &entry : mAnswers)
        entry.status = entry.answer == rightAnswer ? 1 : 0;
    refreshCharts();
    if (!mUploaded)
        mUploadButton->show();
}

void TChoiceResultWindow::onAnswerItemClicked(int, QString text)
{
    qInfo().noquote() << QStringLiteral("onAnswerItemClicked : ") + text;
    Q_EMIT close_result_list();
    auto *list = new ResultListWindow(true, nullptr);
    connect(this, &TResultWindow::close_result_list, list, &QWidget::close);
    AnswerStatistics statistics;
    statistics.rightAnswer = mRightAnswer;
    statistics.groups = mGroups;
    list->setAnswerStudents(text == Parts::kNoAnswerLabel ? AnswerStatistics::kNoAnswer : text, statistics);
}

void TChoiceResultWindow::onBtnUploadResultClicked()
{
    if (mUploaded)
        return;
    Q_EMIT upload_answer(mRightAnswer);
    mUploadButton->hide();
    mUploaded = true;
}

void TChoiceResultWindow::resizeEvent(QResizeEvent *) {}

void TChoiceResultWindow::uploadReoffered()
{
    // A recorded question is never uploaded, and without a right answer there is nothing to send.
    if (mPickable && !mRightAnswer.isEmpty())
        mUploadButton->show();
}
