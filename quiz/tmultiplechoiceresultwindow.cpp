#include "quiz/tmultiplechoiceresultwindow.h"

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

TMultipleChoiceResultWindow::TMultipleChoiceResultWindow(QWidget *parent) : TResultWindow(parent)
{
    for (char letter = 'A'; letter <= 'F'; ++letter)
        mOptionValues.append(QString(QLatin1Char(letter)));

    QWidget *panel = contentPanel();
    mAnswerLabel = ResultViewParts::answerCaption(tr("答案"), panel);

    mPicker = new RightAnswerWidget(ResultViewParts::letterOptions(mOptionValues), panel);
    mPicker->setBaseGeometry(scaledInt(60), scaledInt(45), scaledInt(260), scaledInt(40));
    mPicker->setButtonsEnabled(true);
    mPicker->setMultiSelect(true);
    connect(mPicker, &RightAnswerWidget::right_answer_changed, this,
            &TMultipleChoiceResultWindow::onRightAnswerChanged);

    // Twice the panel's width: the answer chart on the left half, the time chart on the right.
    mChartsContainer = ResultViewParts::pagesContainer(panel);
    mAnswerChart = ResultViewParts::chart(25, mChartsContainer);
    connect(mAnswerChart, &HistogramWidget::item_click, this,
            &TMultipleChoiceResultWindow::onAnswerItemClicked);
    mTimeChart = ResultViewParts::chart(437, mChartsContainer);

    mNextButton = ResultViewParts::arrowButton(QStringLiteral(":/timages/t_next.png"), 300, panel);
    connect(mNextButton, &QPushButton::clicked, this, &TMultipleChoiceResultWindow::onBtnNextClicked);
    mPrevButton = ResultViewParts::arrowButton(QStringLiteral(":/timages/t_prev.png"), 0, panel);
    mPrevButton->hide();
    connect(mPrevButton, &QPushButton::clicked, this, &TMultipleChoiceResultWindow::onBtnPrevClicked);

    mUploadButton = ResultViewParts::uploadButton(panel);
    connect(mUploadButton, &QPushButton::clicked, this,
            &TMultipleChoiceResultWindow::onBtnUploadResultClicked);

    resize(scaledInt(330), scaledInt(300));

    mTimeBars = AnswerTimes::placeholderBars();
    showChart(0);
    showChart(1);
}

QString TMultipleChoiceResultWindow::comparableAnswer(const QString &answer)
{
    if (answer == AnswerStatistics::kNoAnswer)
        return answer;
    return AnswerStatistics::normalizedMultipleAnswer(answer);
}

void TMultipleChoiceResultWindow::setAnswers(const QList<AnswerEntry> &answers)
{
    mAnswers = answers;
    for (AnswerEntry &entry : mAnswers)
        entry.answer = comparableAnswer(entry.answer);
    groupAnswers();
    refreshCharts();
}

void TMultipleChoiceResultWindow::setRecordAnswers(const ExamRecordQuestion &question,
                                                   const QString &rightAnswer)
{
    mRightAnswer = comparableAnswer(rightAnswer);
    mPicker->setRightAnswer(mRightAnswer);
    mPicker->setButtonsEnabled(false);
    mPickable = false;
    mAnswers = ResultViewParts::recordedAnswers(question, mRightAnswer, &comparableAnswer);
    groupAnswers();
    refreshCharts();
}

void TMultipleChoiceResultWindow::groupAnswers()
{
    mGroups = AnswerGrouping::byAnswer(mAnswers);
    AnswerGrouping::keepCommonest(mGroups, mRightAnswer);
    mGroups.insert(AnswerStatistics::kNoAnswer,
                   AnswerGrouping::withoutAnswer(mAnswers, StudentData::instance()->students, 0));
}

void TMultipleChoiceResultWindow::refreshCharts()
{
    const int n = mAnswers.size();
    const AnswerTimes times = AnswerTimes::compute(mAnswers, n);
    mAverageMs = times.averageMs;
    mTimeBars = times.bars;

    auto colouredBar = [](const QString &label, const QColor &colour, int value) {
        HistogramBar bar;
        bar.kind = 2;
        bar.label = label;
        bar.color = colour;
        bar.value = value;
        bar.rightValue = value;
        return bar;
    };

    mAnswerBars.clear();
    AnswerGrouping::Groups rest = mGroups;
    // The right answer comes first, even when nobody gave it.
    if (!mRightAnswer.isEmpty()) {
        if (rest.contains(mRightAnswer)) {
            mAnswerBars.append(colouredBar(mRightAnswer, QColor(Qt::green), rest.take(mRightAnswer).size()));
        } else {
            HistogramBar bar;
            bar.kind = 0;
            bar.label = mRightAnswer;
            mAnswerBars.append(bar);
        }
    }
    // Recorded answers may come from students who have since left the class: more answers than
    // roster students must not draw a bar below the axis.
    const int noAnswerCount = std::max(0, int(StudentData::instance()->students.size()) - n);
    rest.remove(AnswerStatistics::kNoAnswer);
    const int otherCount = rest.take(AnswerStatistics::kOther).size();
    for (const QString &key : AnswerGrouping::keysBySize(rest))
        mAnswerBars.append(colouredBar(key, barColor(mRightAnswer, key), rest.value(key).size()));
    if (otherCount >= 1) {
        mAnswerBars.append(colouredBar(ResultViewParts::kOtherLabel,
                                       barColor(mRightAnswer, AnswerStatistics::kOther), otherCount));
    }
    mAnswerBars.append(colouredBar(ResultViewParts::kNoAnswerLabel, QColor(Qt::gray), noAnswerCount));

    if (!mRightAnswer.isEmpty()) {
        QStringList letters;
        for (const QChar letter : qAsConst(mRightAnswer))
            letters.append(QString(letter));
        mPicker->setCheckedValues(letters);
    }

    mAnswerChart->setBars(mAnswerBars);
    mTimeChart->setTitle(AnswerTimes::averageTitle(mAverageMs));
    mTimeChart->setBars(mTimeBars);
}

void TMultipleChoiceResultWindow::showChart(int index)
{
    if (index == 0) {
        ResultViewParts::showAnswerChartTexts(mAnswerChart);
        mAnswerChart->setBars(mAnswerBars);
    } else if (index == 1) {
        ResultViewParts::showTimeChartTexts(mTimeChart, mAverageMs);
        mTimeChart->setBars(mTimeBars);
    }
    show();
}

void TMultipleChoiceResultWindow::onBtnNextClicked()
{
    ResultViewParts::turnPage(mChartsContainer, mNextButton, mPrevButton, true);
}

void TMultipleChoiceResultWindow::onBtnPrevClicked()
{
    ResultViewParts::turnPage(mChartsContainer, mNextButton, mPrevButton, false);
}

void TMultipleChoiceResultWindow::onRightAnswerChanged(QString rightAnswer)
{
    qInfo().noquote() << QStringLiteral("onRightAnswerChanged: ") + rightAnswer;
    mRightAnswer = comparableAnswer(rightAnswer);
    for (AnswerEntry &entry : mAnswers)
        entry.status = entry.answer == mRightAnswer ? 1 : 0;
    groupAnswers();
    refreshCharts();
    // With every letter unchecked there is no right answer to send.
    if (mRightAnswer.isEmpty())
        mUploadButton->hide();
    else if (!mUploaded)
        mUploadButton->show();
}

void TMultipleChoiceResultWindow::onAnswerItemClicked(int, QString text)
{
    qInfo().noquote() << QStringLiteral("onAnswerItemClicked : ") + text;
    Q_EMIT close_result_list();
    auto *list = new ResultListWindow(true, nullptr);
    connect(this, &TResultWindow::close_result_list, list, &QWidget::close);
    AnswerStatistics statistics;
    statistics.rightAnswer = mRightAnswer;
    statistics.groups = mGroups;
    QString key = text;
    if (text == ResultViewParts::kNoAnswerLabel)
        key = AnswerStatistics::kNoAnswer;
    else if (text == ResultViewParts::kOtherLabel)
        key = AnswerStatistics::kOther;
    list->setAnswerStudents(key, statistics);
}

void TMultipleChoiceResultWindow::onBtnUploadResultClicked()
{
    if (mUploaded)
        return;
    Q_EMIT upload_answer(mRightAnswer);
    mUploadButton->hide();
    mUploaded = true;
}

void TMultipleChoiceResultWindow::resizeEvent(QResizeEvent *) {}

void TMultipleChoiceResultWindow::uploadReoffered()
{
    // A recorded question is never uploaded, and without a right answer there is nothing to send.
    if (mPickable && !mRightAnswer.isEmpty())
        mUploadButton->show();
}
