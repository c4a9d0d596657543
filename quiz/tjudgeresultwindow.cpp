#include "quiz/tjudgeresultwindow.h"

#include "foundation/colorprogressbar.h"
#include "foundation/ilabel.h"
#include "foundation/iwidget.h"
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

const QString kTrueAnswer = QStringLiteral("Y");
const QString kFalseAnswer = QStringLiteral("N");

QString countStyle(const QString &colour)
{
    return QStringLiteral("QLabel { color: %1; font-family: Microsoft YaHei;font-size:%2px; }")
        .arg(colour)
        .arg(scaledFontPixelSize(16));
}

ILabel *judgeIcon(const QString &name, const QString &picture, int x, QWidget *page)
{
    auto *icon = new ILabel(page);
    icon->setObjectName(name);
    icon->setBaseGeometry(scaledInt(x), scaledInt(150), scaledInt(30), scaledInt(30));
    icon->setPixmap(QPixmap(picture));
    icon->setScaledContents(true);
    return icon;
}

ILabel *judgeCount(const QString &colour, int x, QWidget *page)
{
    auto *count = new ILabel(page);
    count->setBaseGeometry(scaledInt(x), scaledInt(150), scaledInt(80), scaledInt(30));
    count->setStyleSheet(countStyle(colour));
    return count;
}

int rosterSize()
{
    return int(StudentData::instance()->students.size());
}

} // namespace

TJudgeResultWindow::TJudgeResultWindow(QWidget *parent) : TResultWindow(parent)
{
    QWidget *panel = contentPanel();
    mAnswerLabel = ResultViewParts::answerCaption(tr("答案"), panel);

    mPicker = new RightAnswerWidget(ResultViewParts::judgeOptions(), panel);
    mPicker->setBaseGeometry(scaledInt(60), scaledInt(45), scaledInt(260), scaledInt(40));
    mPicker->setButtonsEnabled(true);
    connect(mPicker, &RightAnswerWidget::right_answer_changed, this,
            &TJudgeResultWindow::onRightAnswerChanged);

    // Twice the panel's width: the answer page on the left half, the time chart on the right.
    mPagesContainer = ResultViewParts::pagesContainer(panel);

    mAnswerPage = new IWidget(mPagesContainer);
    mAnswerPage->setObjectName(QStringLiteral("answerPage"));
    mAnswerPage->setBaseGeometry(0, 0, scaledInt(ResultViewParts::kPageWidth), scaledInt(215));

    mAnswerRing = new ColorProgressBar(mAnswerPage);
    mAnswerRing->setBaseGeometry(scaledInt(80), 0, scaledInt(150), scaledInt(150));

    mUploadButton = ResultViewParts::uploadButton(panel);
    connect(mUploadButton, &QPushButton::clicked, this, &TJudgeResultWindow::onBtnUploadResultClicked);

    mYesImage = judgeIcon(QStringLiteral("labelYesImage"), QStringLiteral(":/images/answer_right.png"), 10,
                          mAnswerPage);
    connect(mYesImage, &ILabel::clicked, this, &TJudgeResultWindow::onYesClicked);
    mTrueCount = judgeCount(QStringLiteral("#a4fa03"), 40, mAnswerPage);
    connect(mTrueCount, &ILabel::clicked, this, &TJudgeResultWindow::onYesClicked);

    mNoImage = judgeIcon(QStringLiteral("labelNoImage"), QStringLiteral(":/images/answer_wrong.png"), 120,
                         mAnswerPage);
    connect(mNoImage, &ILabel::clicked, this, &TJudgeResultWindow::onNoClicked);
    mFalseCount = judgeCount(QStringLiteral("#e20018"), 150, mAnswerPage);
    connect(mFalseCount, &ILabel::clicked, this, &TJudgeResultWindow::onNoClicked);

    mNoneImage = judgeIcon(QStringLiteral("labelNoneImage"), QStringLiteral(":/images/answer_no.png"), 230,
                           mAnswerPage);
    connect(mNoneImage, &ILabel::clicked, this, &TJudgeResultWindow::onNoneClicked);
    mNoAnswerCount = judgeCount(QStringLiteral("#f0f0f0"), 260, mAnswerPage);
    connect(mNoAnswerCount, &ILabel::clicked, this, &TJudgeResultWindow::onNoneClicked);

    mPageTitle = new ILabel(mAnswerPage);
    mPageTitle->setObjectName(QStringLiteral("labelTitle"));
    mPageTitle->setBaseGeometry(scaledInt(55), scaledInt(180), scaledInt(200), scaledInt(25));
    mPageTitle->setText(ResultViewParts::kAnswerCaption);
    mPageTitle->setAlignment(Qt::AlignCenter);
    mPageTitle->setStyleSheet(ResultViewParts::whiteTextStyle(14));

    mTimeChart = ResultViewParts::chart(437, mPagesContainer);

    mNextButton = ResultViewParts::arrowButton(QStringLiteral(":/timages/t_next.png"), 300, panel);
    connect(mNextButton, &QPushButton::clicked, this, &TJudgeResultWindow::onBtnNextClicked);
    mPrevButton = ResultViewParts::arrowButton(QStringLiteral(":/timages/t_prev.png"), 0, panel);
    mPrevButton->hide();
    connect(mPrevButton, &QPushButton::clicked, this, &TJudgeResultWindow::onBtnPrevClicked);

    resize(scaledInt(330), scaledInt(300));

    mTimeBars = AnswerTimes::placeholderBars();
    ResultViewParts::showTimeChartTexts(mTimeChart, mAverageMs);
    mTimeChart->setBars(mTimeBars);

    ResultViewParts::showJudgeCounts(mAnswerRing, mTrueCount, mFalseCount, mNoAnswerCount, 0, 0,
                                     rosterSize());
}

void TJudgeResultWindow::setAnswers(const QList<AnswerEntry> &answers)
{
    mAnswers = answers;
    groupAnswers();
    refreshCharts();
}

void TJudgeResultWindow::setRecordAnswers(const ExamRecordQuestion &question, const QString &rightAnswer)
{
    mPicker->setRightAnswer(rightAnswer);
    mPicker->setButtonsEnabled(false);
    mPickable = false;
    mRightAnswer = rightAnswer;
    mAnswers = ResultViewParts::recordedAnswers(question, rightAnswer);
    groupAnswers();
    refreshCharts();
}

void TJudgeResultWindow::groupAnswers()
{
    // Only true and false have a group; anything else a card may send is timed, not listed.
    mGroups = AnswerGrouping::byAnswer(mAnswers, QStringList{kTrueAnswer, kFalseAnswer});
    mGroups.insert(AnswerStatistics::kNoAnswer,
                   AnswerGrouping::withoutAnswer(mAnswers, StudentData::instance()->students, 0));
}

void TJudgeResultWindow::refreshCharts()
{
    int trueCount = 0;
    int falseCount = 0;
    for (const AnswerEntry &entry : qAsConst(mAnswers)) {
        if (entry.answer == kTrueAnswer)
            ++trueCount;
        else if (entry.answer == kFalseAnswer)
            ++falseCount;
    }
    const int answered = trueCount + falseCount;
    const AnswerTimes times = AnswerTimes::compute(mAnswers, answered);
    mAverageMs = times.averageMs;
    mTimeBars = times.bars;

    // Recorded answers may come from students who have since left the class: the ring then
    // grows to the answers so that both shares still fit on it.
    ResultViewParts::showJudgeCounts(mAnswerRing, mTrueCount, mFalseCount, mNoAnswerCount, trueCount,
                                     falseCount, rosterSize());

    ResultViewParts::showTimeChartTexts(mTimeChart, mAverageMs);
    mTimeChart->setBars(mTimeBars);
}

void TJudgeResultWindow::onBtnNextClicked()
{
    ResultViewParts::turnPage(mPagesContainer, mNextButton, mPrevButton, true);
}

void TJudgeResultWindow::onBtnPrevClicked()
{
    ResultViewParts::turnPage(mPagesContainer, mNextButton, mPrevButton, false);
}

void TJudgeResultWindow::onRightAnswerChanged(QString rightAnswer)
{
    qInfo().noquote() << QStringLiteral("onRightAnswerChanged: ") + rightAnswer;
    mRightAnswer = rightAnswer;
    for (AnswerEntry &entry : mAnswers)
        entry.status = entry.answer == rightAnswer ? 1 : 0;
    refreshCharts();
    if (!mUploaded)
        mUploadButton->show();
}

void TJudgeResultWindow::onYesClicked()
{
    showAnswerList(kTrueAnswer);
}

void TJudgeResultWindow::onNoClicked()
{
    showAnswerList(kFalseAnswer);
}

void TJudgeResultWindow::onNoneClicked()
{
    showAnswerList(ResultViewParts::kNoAnswerLabel);
}

void TJudgeResultWindow::showAnswerList(const QString &answer)
{
    qInfo().noquote() << QStringLiteral("onAnswerItemClicked : ") + answer;
    Q_EMIT close_result_list();
    auto *list = new ResultListWindow(true, nullptr);
    connect(this, &TResultWindow::close_result_list, list, &QWidget::close);
    AnswerStatistics statistics;
    statistics.rightAnswer = mRightAnswer;
    statistics.groups = mGroups;
    list->setAnswerStudents(answer == ResultViewParts::kNoAnswerLabel ? AnswerStatistics::kNoAnswer : answer,
                            statistics);
}

void TJudgeResultWindow::onBtnUploadResultClicked()
{
    if (mUploaded)
        return;
    Q_EMIT upload_answer(mRightAnswer);
    mUploadButton->hide();
    mUploaded = true;
}

void TJudgeResultWindow::resizeEvent(QResizeEvent *) {}

void TJudgeResultWindow::uploadReoffered()
{
    // A recorded question is never uploaded, and without a right answer there is nothing to send.
    if (mPickable && !mRightAnswer.isEmpty())
        mUploadButton->show();
}
