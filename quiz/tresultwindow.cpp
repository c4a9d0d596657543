/*
 * Builds the dark result panel of one question and keeps answers, groups, right answer and charts
 * in step. Answers come in through setAnswers() or setRecordAnswers(), are put into one comparable
 * form, grouped by regroup() and drawn by the question type's refreshCharts(). A new pick of the
 * right answer repeats those last two steps. The upload itself is the owner's work: it hears
 * upload_answer and reports back through markUploaded() or reofferUpload().
 */
#include "quiz/tresultwindow.h"

#include "common/peertext.h"
#include "foundation/colorprogressbar.h"
#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/labelfit.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/answerstatistics.h"
#include "quiz/answertimes.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"
#include "quiz/resultviewparts.h"
#include "quiz/rightanswerwidget.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

// The roster is kept by reference, so it must outlive the window.
TResultWindow::TResultWindow(const StudentData &roster, const QList<AnswerOption> &options, QWidget *parent)
    : QWidget(parent), mRoster(roster)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // close() also destroys the window, so an owner must follow it with a QPointer or its
    // destroyed signal, not a bare pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setBaseGeometry(0, 0, scaledInt(330), scaledInt(300));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    auto *title = new ILabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setBaseGeometry(scaledInt(5), 0, scaledInt(100), scaledInt(40));
    // Six characters at 16 px outgrow the 100 px where the font's advance is wider than the one
    // the window was drawn for: the largest size that fits.
    LabelFit::setFittedText(
        title, QStringLiteral("答题结果统计"),
        QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }"),
        scaledFontPixelSize(16));

    auto *line = new ILabel(this);
    line->setObjectName(QStringLiteral("line"));
    line->setBaseGeometry(0, scaledInt(40), scaledInt(330), 1);
    line->setStyleSheet(QStringLiteral("QLabel { background: white }"));

    // Neither view has a background: the title and the line show through both.
    mContentPanel = new QWidget(this);
    mContentPanel->setObjectName(QStringLiteral("contentPanel"));
    mContentPanel->setGeometry(0, 0, scaledInt(330), scaledInt(300));
    mContentPanel->hide();

    mCollectingView = new QWidget(this);
    mCollectingView->setObjectName(QStringLiteral("collectingView"));
    mCollectingView->setGeometry(0, 0, scaledInt(330), scaledInt(300));

    // The ring and the two labels are centred on the panel: "12" ends where "/40" begins.
    mRing = new ColorProgressBar(mCollectingView);
    mRing->setBaseGeometry(scaledInt(170) / 2, scaledInt(40) + scaledInt(100) / 2, scaledInt(160),
                           scaledInt(160));

    mAnsweredLabel = new QLabel(mCollectingView);
    // At scale 1 this label runs from 85 to 85 + 76 = 161, and the total's label starts at 165 - 4
    // = 161. Both lie around the ring's middle height, 90 + 80 = 170.
    mAnsweredLabel->setGeometry(scaledInt(170) / 2, scaledInt(40) + scaledInt(220) / 2,
                                scaledInt(80) - scaledInt(4), scaledInt(40));
    mAnsweredLabel->setText(QStringLiteral("0"));
    mAnsweredLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mAnsweredLabel->setStyleSheet(ResultViewParts::whiteTextStyle(20));

    mTotalLabel = new QLabel(mCollectingView);
    mTotalLabel->setGeometry(scaledInt(330) / 2 - scaledInt(4), scaledInt(40) + scaledInt(220) / 2,
                             scaledInt(80), scaledInt(40));
    mTotalLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mTotalLabel->setStyleSheet(ResultViewParts::whiteTextStyle(20));

    // Made last, so it lies above both views.
    auto *close = new ILabel(this);
    close->setObjectName(QStringLiteral("closeButton"));
    KeyboardUse::markCancel(close);
    close->setBaseGeometry(scaledInt(295), scaledInt(10), scaledInt(20), scaledInt(20));
    close->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_close.png")));
    close->setScaledContents(true);
    connect(close, &ILabel::clicked, this, &TResultWindow::closeAll);

    // The result view's frame; each question type adds its answer page to the strip.
    QWidget *panel = mContentPanel;
    ResultViewParts::answerCaption(tr("答案"), panel);

    mPicker = new RightAnswerWidget(options, panel);
    mPicker->setBaseGeometry(scaledInt(60), scaledInt(45), scaledInt(260), scaledInt(40));
    mPicker->setButtonsEnabled(true);
    connect(mPicker, &RightAnswerWidget::right_answer_changed, this, &TResultWindow::onRightAnswerChanged);

    mPagesContainer = ResultViewParts::pagesContainer(panel);
    mTimeChart = ResultViewParts::chart(437, mPagesContainer);

    mNextButton = ResultViewParts::arrowButton(QStringLiteral(":/timages/t_next.png"), 300, panel);
    connect(mNextButton, &QPushButton::clicked, this, &TResultWindow::onBtnNextClicked);
    mPrevButton = ResultViewParts::arrowButton(QStringLiteral(":/timages/t_prev.png"), 0, panel);
    mPrevButton->hide();
    connect(mPrevButton, &QPushButton::clicked, this, &TResultWindow::onBtnPrevClicked);

    mUploadButton = ResultViewParts::uploadButton(panel);
    connect(mUploadButton, &QPushButton::clicked, this, &TResultWindow::onBtnUploadResultClicked);

    resize(scaledInt(330), scaledInt(300));

    // answerGroups() and refreshCharts() are pure virtual and cannot be used while the base is
    // under construction, so the time chart gets placeholder bars directly; showTimes() replaces
    // them.
    mTimeBars = AnswerTimes::placeholderBars();
    ResultViewParts::showTimeChartTexts(mTimeChart, mAverageMs);
    mTimeChart->setBars(mTimeBars);
}

void TResultWindow::setAnswers(const QList<AnswerEntry> &answers)
{
    mAnswers = answers;
    // Only this window's copy is rewritten; the caller's list stays as it was. The later check
    // against the right answer compares plain strings, so a multiple-choice "BA" must already be
    // "AB" to match.
    for (AnswerEntry &entry : mAnswers)
        entry.answer = comparableForm(entry.answer);
    regroup();
    refreshCharts();
}

void TResultWindow::setRecordAnswers(const ExamRecordQuestion &question, const QString &rightAnswer)
{
    // The right answer is set first, since recordedAnswers() needs it along with the question.
    // Clearing mPickable below is final: no method sets it again, so reofferUpload() cannot show
    // the button for a recorded question.
    mRightAnswer = comparableForm(rightAnswer);
    mPicker->setRightAnswer(mRightAnswer);
    mPicker->setButtonsEnabled(false);
    mPickable = false;
    mAnswers = ResultViewParts::recordedAnswers(
        question, mRightAnswer, [this](const QString &answer) { return comparableForm(answer); });
    regroup();
    refreshCharts();
}

void TResultWindow::setAnsweredCount(int n)
{
    mRing->setValue(n);
    mAnsweredLabel->setText(QStringLiteral("%1").arg(n));
}

void TResultWindow::setStudentCount(int n)
{
    mRing->setMaximum(n);
    mTotalLabel->setText(QStringLiteral("/%1").arg(n));
}

void TResultWindow::showResultView()
{
    mCollectingView->hide();
    mContentPanel->show();
}

void TResultWindow::reofferUpload()
{
    // The flag is cleared even when the button stays hidden. If the teacher has unchecked every
    // letter by the time the failure comes, the next pick finds mUploaded false and shows the
    // button.
    mUploaded = false;
    // A recorded question is never uploaded, and without a right answer there is nothing to send.
    if (mPickable && !mRightAnswer.isEmpty())
        mUploadButton->show();
}

void TResultWindow::markUploaded()
{
    mUploaded = true;
    mUploadButton->hide();
}

QColor TResultWindow::barColor(const QString &rightAnswer, const QString &label)
{
    if (rightAnswer.isEmpty())
        return QColor(Qt::gray);
    // The match is by exact text, so labels must be in the comparable form. With the right answer
    // "AB", the bar "AB" is green, while "ABD" and the merged bar of rarer answers are red.
    return QColor(label == rightAnswer ? Qt::green : Qt::red);
}

void TResultWindow::closeAll()
{
    // The answer lists have no parent and are not destroyed with the window, so they are told
    // first. A plain close() skips this signal.
    Q_EMIT close_result_list();
    close();
}

void TResultWindow::onBtnNextClicked()
{
    ResultViewParts::turnPage(mPagesContainer, mNextButton, mPrevButton, true);
}

void TResultWindow::onBtnPrevClicked()
{
    ResultViewParts::turnPage(mPagesContainer, mNextButton, mPrevButton, false);
}

void TResultWindow::onRightAnswerChanged(QString rightAnswer)
{
    qInfo().noquote() << QStringLiteral("onRightAnswerChanged: ") + peerText(rightAnswer);
    mRightAnswer = comparableForm(rightAnswer);
    for (AnswerEntry &entry : mAnswers)
        entry.status = entry.answer == mRightAnswer ? 1 : 0;
    // Made anew: which rare multiple answers are merged depends on the right answer.
    regroup();
    refreshCharts();
    // With every letter of a multiple answer unchecked there is no right answer to send.
    if (mRightAnswer.isEmpty())
        mUploadButton->hide();
    else if (!mUploaded)
        mUploadButton->show();
}

void TResultWindow::onBtnUploadResultClicked()
{
    if (mUploaded)
        return;
    // The owner's slot runs inside this emit, and the two lines after it then hide the button and
    // set the flag. They would undo a reofferUpload() made during the emit, so that call has to
    // wait until this method has returned.
    Q_EMIT upload_answer(mRightAnswer);
    mUploadButton->hide();
    mUploaded = true;
}

void TResultWindow::showTimes(int divisor)
{
    const AnswerTimes times = AnswerTimes::compute(mAnswers, divisor);
    mAverageMs = times.averageMs;
    mTimeBars = times.bars;
    ResultViewParts::showTimeChartTexts(mTimeChart, mAverageMs);
    mTimeChart->setBars(mTimeBars);
}

void TResultWindow::showAnswerList(const QString &label)
{
    qInfo().noquote() << QStringLiteral("onAnswerItemClicked : ") + label;
    // Emitted before the new list is connected, so that only lists opened earlier close.
    Q_EMIT close_result_list();
    auto *list = new ResultListWindow(mRoster, true, nullptr);
    connect(this, &TResultWindow::close_result_list, list, &QWidget::close);
    AnswerStatistics statistics;
    statistics.rightAnswer = mRightAnswer;
    statistics.groups = mGroups;
    // Groups are keyed by constants, not by the text on the bars, so the two special labels are
    // translated. Any other label, such as "AB", is its own key.
    QString key = label;
    if (label == ResultViewParts::kNoAnswerLabel)
        key = AnswerStatistics::kNoAnswer;
    else if (label == ResultViewParts::kOtherLabel)
        key = AnswerStatistics::kOther;
    list->setAnswerStudents(key, statistics);
}

int TResultWindow::rosterSize() const
{
    return int(mRoster.students.size());
}

void TResultWindow::resizeEvent(QResizeEvent *) {}

void TResultWindow::regroup()
{
    // Needs mAnswers and mRightAnswer up to date, and must run before refreshCharts(), which draws
    // from mGroups. The map is replaced whole, so no group made for an earlier right answer
    // remains.
    mGroups = answerGroups();
    mGroups.insert(AnswerStatistics::kNoAnswer, AnswerGrouping::withoutAnswer(mAnswers, mRoster.students, 0));
}
