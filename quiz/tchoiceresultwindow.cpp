#include "quiz/tchoiceresultwindow.h"

#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/answergrouping.h"
#include "quiz/answerstatistics.h"
#include "quiz/answertimes.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"
#include "quiz/rightanswerwidget.h"

#include <QDebug>
#include <QPropertyAnimation>
#include <QPushButton>

#include <algorithm>

namespace {

const QString kNoAnswerLabel = QStringLiteral("未答");
const QString kAnswerCaption = QStringLiteral("答案分布图");
const QString kTimeCaption = QStringLiteral("时间分布图");
const QString kTimeUnit = QStringLiteral("时间(s)");
const QString kCountAxis = QStringLiteral("人数(人)");
constexpr int kSlideMs = 500;

QString choiceOptionStyle()
{
    return QStringLiteral(
               "QPushButton {background-color:white;color:black;border-radius:4px;border-style:outset; "
               "font-family:'Microsoft YaHei';font-size:%1px;}"
               "QPushButton:checked {background-color:rgb(164, 250, 03)}")
        .arg(scaledFontPixelSize(20));
}

QString uploadButtonStyle()
{
    return QStringLiteral(
               "QPushButton { border: none; border-radius: %1px; background-color: #00BA7C; color: white; "
               "font-family: Microsoft YaHei; font-size: %2px; }"
               "QPushButton:pressed { background-color: #00FF7C; }"
               "QPushButton:disabled { background-color: #cccccc; }")
        .arg(scaledInt(6))
        .arg(scaledFontPixelSize(14));
}

QPushButton *arrowButton(const QString &icon, int x, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(scaledInt(x), scaledInt(135), scaledInt(30), scaledInt(30));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(scaledInt(30), scaledInt(30)));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    return button;
}

HistogramWidget *resultChart(int x, QWidget *parent)
{
    auto *chart = new HistogramWidget(parent);
    chart->setBaseGeometry(scaledInt(x), 0, scaledInt(387), scaledInt(250));
    chart->scale(0.8f, 0.8f);
    chart->setCaption(kAnswerCaption);
    chart->setUnitText(kTimeUnit);
    chart->setAxisTitle(kCountAxis);
    return chart;
}

} // namespace

TChoiceResultWindow::TChoiceResultWindow(QWidget *parent) : TResultWindow(parent)
{
    for (char letter = 'A'; letter <= 'F'; ++letter)
        mLetters.append(QString(QLatin1Char(letter)));

    QWidget *panel = contentPanel();
    mAnswerLabel = new ILabel(panel);
    mAnswerLabel->setBaseGeometry(scaledInt(20), scaledInt(45), scaledInt(40), scaledInt(40));
    mAnswerLabel->setText(tr("答案"));
    mAnswerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mAnswerLabel->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }")
            .arg(scaledFontPixelSize(16)));

    QList<AnswerOption> options;
    for (const QString &letter : qAsConst(mLetters))
        options.append({letter, choiceOptionStyle(), letter});
    mPicker = new RightAnswerWidget(options, panel);
    mPicker->setBaseGeometry(scaledInt(60), scaledInt(45), scaledInt(260), scaledInt(40));
    mPicker->setButtonsEnabled(true);
    connect(mPicker, &RightAnswerWidget::right_answer_changed, this,
            &TChoiceResultWindow::onRightAnswerChanged);

    // Twice the panel's width: the answer chart on the left half, the time chart on the right.
    mChartsContainer = new QWidget(panel);
    mChartsContainer->setObjectName(QStringLiteral("chartsContainer"));
    mChartsContainer->setGeometry(0, scaledInt(85), scaledInt(660), scaledInt(215));

    mAnswerChart = resultChart(25, mChartsContainer);
    connect(mAnswerChart, &HistogramWidget::item_click, this, &TChoiceResultWindow::onAnswerItemClicked);

    mNextButton = arrowButton(QStringLiteral(":/timages/t_next.png"), 300, panel);
    connect(mNextButton, &QPushButton::clicked, this, &TChoiceResultWindow::onBtnNextClicked);

    mTimeChart = resultChart(437, mChartsContainer);

    mPrevButton = arrowButton(QStringLiteral(":/timages/t_prev.png"), 0, panel);
    mPrevButton->hide();
    connect(mPrevButton, &QPushButton::clicked, this, &TChoiceResultWindow::onBtnPrevClicked);

    // In the title row, clear of both charts: over the charts it hid the average time and the
    // count over a tall bar for as long as it was offered.
    mUploadButton = new QPushButton(QStringLiteral("提交结果"), panel);
    mUploadButton->setGeometry(scaledInt(215), scaledInt(5), scaledInt(60), scaledInt(30));
    mUploadButton->setStyleSheet(uploadButtonStyle());
    mUploadButton->hide();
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
    none.label = kNoAnswerLabel;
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
    mAnswers.clear();
    for (const StudentAnswer &recorded : question.answers) {
        AnswerEntry entry;
        entry.sid = recorded.sid;
        entry.status = recorded.answer == rightAnswer ? 1 : 0;
        entry.answerTime = recorded.answerTime;
        entry.answer = recorded.answer;
        mAnswers.append(entry);
    }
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
    none.label = kNoAnswerLabel;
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
        mAnswerChart->setCaption(kAnswerCaption);
        mAnswerChart->setUnitText(QString());
        mAnswerChart->setAxisTitle(QString());
        mAnswerChart->setTitle(QString());
        mAnswerChart->setMode(0);
        mAnswerChart->setBars(mAnswerBars);
    } else if (index == 1) {
        mTimeChart->setCaption(kTimeCaption);
        mTimeChart->setUnitText(kTimeUnit);
        mTimeChart->setAxisTitle(kCountAxis);
        mTimeChart->setTitle(AnswerTimes::averageTitle(mAverageMs));
        mTimeChart->setMode(1);
        mTimeChart->setBars(mTimeBars);
    }
    show();
}

void TChoiceResultWindow::slideCharts(int fromX, int toX)
{
    auto *animation = new QPropertyAnimation(mChartsContainer, "pos", mChartsContainer);
    animation->setDuration(kSlideMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(QPoint(fromX, scaledInt(85)));
    animation->setEndValue(QPoint(toX, scaledInt(85)));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TChoiceResultWindow::onBtnNextClicked()
{
    slideCharts(0, -scaledInt(330));
    mNextButton->hide();
    mPrevButton->show();
}

void TChoiceResultWindow::onBtnPrevClicked()
{
    slideCharts(-scaledInt(330), 0);
    mNextButton->show();
    mPrevButton->hide();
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
    list->setAnswerStudents(text == kNoAnswerLabel ? AnswerStatistics::kNoAnswer : text, statistics);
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
