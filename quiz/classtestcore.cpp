#include "quiz/classtestcore.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/cardintake.h"
#include "foundation/classcontext.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "quiz/answerstatistics.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/paperviewer.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texamquestionanalysiswindow.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tjudgeresultwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "shell/featureregistry.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QMessageBox>

#include <algorithm>

namespace {

const char *const kStationLostText =
    "数据基站连接断开，将自动退出本次测验，本题测验结果无效，请重新进入继续测验";

// Whether an answer counts as right: multiple choice compared in its one normal form.
bool classTestAnswerIsRight(const ExamRunQuestion &question, const QString &answer)
{
    return answer == question.rightAnswer;
}

} // namespace

ClassTestCore::ClassTestCore(QObject *parent) : QObject(parent)
{
    connect(ResultUploadLine::instance(), &ResultUploadLine::upload_result, this,
            [this](int answering, int, int code, const QString &msg, int examRecordId) {
                if (mAnswering != 0 && answering == mAnswering)
                    onUploadExamAnswerResult(code, msg, examRecordId);
            });
}

ClassTestCore::~ClassTestCore()
{
    // The windows have no parent: a processor that goes while its test is open takes them along.
    for (const QMetaObject::Connection &link : qAsConst(mStationLinks))
        disconnect(link);
    if (mStartWindow) {
        disconnect(mStartWindow, nullptr, this, nullptr);
        delete mStartWindow;
    }
    delete mQuestionList;
    delete mFloatWindow;
    if (mTestOpen)
        ClassContext::instance()->running = false;
}

int ClassTestCore::classGroupId()
{
    bool ok = false;
    const int id = ClassContext::instance()->classId.toInt(&ok);
    return ok ? id : 0;
}

int ClassTestCore::rosterSize() const
{
    return StudentData::instance()->students.size();
}

// ---- Paper viewer -------------------------------------------------------------------------------

void ClassTestCore::viewerPlay()
{
    auto *viewer = featureInterface<PaperViewer>();
    if (!mViewer && viewer)
        mViewer = viewer->create(this);
    if (!mViewer || !viewer) {
        qInfo().noquote() << QStringLiteral("no paper viewer, not shown: ") + mShownPaperPath;
        return;
    }
    viewer->play(mViewer, mShownPaperPath, QStringLiteral("play"));
}

void ClassTestCore::viewerExamination(int page)
{
    auto *viewer = featureInterface<PaperViewer>();
    if (!mViewer || !viewer) {
        qInfo().noquote() << QStringLiteral("no paper viewer, page not turned: %1").arg(page);
        return;
    }
    viewer->examination(mViewer, mShownPaperPath, page, QString(), 0);
}

void ClassTestCore::viewerClose()
{
    auto *viewer = featureInterface<PaperViewer>();
    if (!mViewer || !viewer) {
        qInfo().noquote() << QStringLiteral("no paper viewer, nothing to close: ") + mShownPaperPath;
        return;
    }
    viewer->close(mViewer, mShownPaperPath);
}

// ---- Opening and closing ------------------------------------------------------------------------

void ClassTestCore::openTestWindows()
{
    mCurrentIndex = 0;
    mRightCount = 0;
    mWrongCount = 0;
    mRunning = false;
    mPaused = false;
    mFirstStart = true;
    mAnswering = 0;
    mCurrentAnswers = ExamRecordQuestion();
    mTestOpen = true;

    const int screenWidth = Settings::instance()->screenWidth();
    const int usableHeight = Settings::instance()->usableScreenHeight();

    mStartWindow = makeControlWindow();
    mStartWindow->updateTitle(testTitle());
    mStartWindow->move(screenWidth - mStartWindow->width(), usableHeight - scaledInt(820));
    mStartWindow->show();
    mStartWindow->setBadgeIssueVisible(!mRecord.questions.isEmpty());

    mQuestionList = makeQuestionList();
    mQuestionList->move(screenWidth - mQuestionList->width(), mStartWindow->y() + mStartWindow->height());
    mQuestionList->show();

    mFloatWindow = new TExamFloatWindow(nullptr);
    mFloatWindow->move(screenWidth - mFloatWindow->width(), mQuestionList->y() + mQuestionList->height() + 10);

    connect(mStartWindow, &TExamStartWindow::answer_time_left, mFloatWindow, &TExamFloatWindow::setLeftTime);
    connect(mFloatWindow, &TExamFloatWindow::clicked, this, &ClassTestCore::onMaxiClicked);
    connect(mQuestionList, &ExamQuestionListBase::question_selected, this, &ClassTestCore::onQuestionSelected);
    // By the time destroyed() comes the window is a bare QObject: it is not reached through its
    // type any more, and its links go with it.
    connect(mStartWindow, &QObject::destroyed, this, [this] { endTest(true); });
    connect(mStartWindow, &TExamStartWindow::operate_clicked, this, &ClassTestCore::onOperate);
    connect(mStartWindow, &TExamStartWindow::next_clicked, this, &ClassTestCore::onNext);
    connect(mStartWindow, &TExamStartWindow::view_result, this, &ClassTestCore::onViewResult);
    connect(mStartWindow, &TExamStartWindow::answer_time_out, this, &ClassTestCore::onAnswerTimeOut);
    connect(mStartWindow, &TExamStartWindow::badge_issue_clicked, this, &ClassTestCore::onBadgeIssueClicked);
    connect(mStartWindow, &TExamStartWindow::mini_clicked, this, &ClassTestCore::onMiniClicked);

    R2208Comunicator *station = R2208Comunicator::instance();
    mStationLinks << connect(station, &R2208Comunicator::answer_one, this, &ClassTestCore::onAnswerOne)
                  << connect(station, &R2208Comunicator::decision_one, this, &ClassTestCore::onAnswerOne)
                  << connect(station, &R2208Comunicator::qa_finish, this, &ClassTestCore::onQaFinish)
                  << connect(station, &R2208Comunicator::connect_state_changed, this,
                             &ClassTestCore::onConnectStateChanged);

    qInfo().noquote() << QStringLiteral("exam paper: ") + mShownPaperPath;
    viewerPlay();
}

void ClassTestCore::closeTest()
{
    if (!mTestOpen)
        return;
    if (mStartWindow)
        mStartWindow->close();
    // The window deletes itself later; the test ends now, so nothing reaches it meanwhile.
    endTest(false);
}

void ClassTestCore::endTest(bool controlWindowGone)
{
    if (!mTestOpen)
        return;
    mTestOpen = false;
    ClassContext::instance()->running = false;
    Q_EMIT close_all();
    R2208Comunicator::instance()->endQuestion();
    for (const QMetaObject::Connection &link : qAsConst(mStationLinks))
        disconnect(link);
    mStationLinks.clear();
    mRunning = false;
    mPaused = false;
    if (!controlWindowGone && mStartWindow)
        disconnect(mStartWindow, nullptr, this, nullptr);
    if (mFloatWindow)
        mFloatWindow->close();
    if (mQuestionList)
        mQuestionList->close();
    mStartWindow = nullptr;
    mQuestionList = nullptr;
    mFloatWindow = nullptr;
    viewerClose();
    testClosed();
}

// ---- Questions ----------------------------------------------------------------------------------

void ClassTestCore::onQuestionSelected(int index)
{
    if (!mTestOpen || index < 0 || index >= mQuestions.size())
        return;
    mCurrentIndex = index;
    mQuestionList->setSelection(index);
    const ExamRunQuestion &q = current();
    int answerCount = 0;
    for (const ExamRecordQuestion &recorded : qAsConst(mRecord.questions)) {
        if (recorded.id == q.recordId) {
            answerCount = recorded.answers.size();
            break;
        }
    }
    mStartWindow->updateQuestion(q.answerTime, q.type, answerCount);
    mFloatWindow->setLeftTime(q.answerTime);
    mFloatWindow->setUnAnswerCount(rosterSize());
    viewerExamination(q.page);
}

bool ClassTestCore::resumesOn(int button) const
{
    return button == QMessageBox::Yes;
}

void ClassTestCore::openAnswering()
{
    mAnswering = ResultUploadLine::instance()->openAnswering(mRecord.examRecordId);
}

void ClassTestCore::startOver()
{
    mRecord.examRecordId = -1;
    mRecord.questions.clear();
    mQuestionList->resetAnswerCounts();
    openAnswering();
    onQuestionSelected(0);
    startCurrent();
}

bool ClassTestCore::armStation(const ExamRunQuestion &question)
{
    R2208Comunicator *station = R2208Comunicator::instance();
    switch (question.type) {
    case ExamRunQuestion::SingleChoice:
        return station->startSingleChoice();
    case ExamRunQuestion::MultipleChoice:
        return station->startMultipleChoice();
    case ExamRunQuestion::TrueFalse:
        return station->startJudge();
    default:
        // Nothing goes to the cards: the page is shown and the countdown runs.
        return true;
    }
}

void ClassTestCore::startCurrent()
{
    const ExamRunQuestion &q = current();
    mRightCount = 0;
    mWrongCount = 0;
    mQuestionList->setEnabled(false);
    mRunning = true;
    mPaused = false;
    mCurrentAnswers = ExamRecordQuestion();
    mCurrentAnswers.id = q.recordId;
    ClassContext::instance()->running = true;
    if (!armStation(q)) {
        qWarning().noquote() << QStringLiteral("question start not sent: %1").arg(q.recordId);
        stationLost();
        return;
    }
    mStartWindow->startCountdown();
}

void ClassTestCore::onOperate()
{
    if (!mTestOpen || mQuestions.isEmpty())
        return;
    if (mRunning) {
        if (mPaused)
            mStartWindow->resumeCountdown();
        else
            mStartWindow->pauseCountdown();
        mPaused = !mPaused;
        return;
    }
    if (mFirstStart) {
        mFirstStart = false;
        if (mRecord.examRecordId > 0 && mRecord.questions.size() < mQuestions.size()) {
            const int choice =
                QMessageBox::information(mStartWindow, QStringLiteral("请选择"), QStringLiteral("继续上次测验?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (!mTestOpen)
                return;
            if (resumesOn(choice)) {
                for (int i = 0; i < mQuestions.size(); ++i) {
                    const ExamRunQuestion &q = mQuestions.at(i);
                    if (q.type == ExamRunQuestion::NoCards)
                        continue;
                    const bool recorded =
                        std::any_of(mRecord.questions.cbegin(), mRecord.questions.cend(),
                                    [&q](const ExamRecordQuestion &r) { return r.id == q.recordId; });
                    if (!recorded) {
                        openAnswering();
                        onQuestionSelected(i);
                        startCurrent();
                        return;
                    }
                }
            }
        }
        startOver();
        return;
    }
    // A later start: the current question again while it has no answers, else the next one, and
    // after the last a new answering.
    const ExamRunQuestion &q = current();
    auto recorded = std::find_if(mRecord.questions.cbegin(), mRecord.questions.cend(),
                                 [&q](const ExamRecordQuestion &r) { return r.id == q.recordId; });
    if (recorded == mRecord.questions.cend() || recorded->answers.isEmpty()) {
        onQuestionSelected(mCurrentIndex);
    } else if (mCurrentIndex + 1 < mQuestions.size()) {
        onQuestionSelected(mCurrentIndex + 1);
    } else {
        startOver();
        return;
    }
    startCurrent();
}

void ClassTestCore::onAnswerOne(const QString &card, const QString &answer, int time)
{
    if (!mTestOpen || mQuestions.isEmpty())
        return;
    const int sid = CardIntake(*StudentData::instance()).studentOf(card);
    if (sid < 0) {
        qWarning().noquote() << QStringLiteral("not found sid by ctrlId: ") + card;
        return;
    }
    const ExamRunQuestion &q = current();
    const QString given =
        q.type == ExamRunQuestion::MultipleChoice ? AnswerStatistics::normalizedMultipleAnswer(answer) : answer;
    for (int i = 0; i < mCurrentAnswers.answers.size(); ++i) {
        if (mCurrentAnswers.answers.at(i).sid != sid)
            continue;
        if (classTestAnswerIsRight(q, mCurrentAnswers.answers.at(i).answer))
            --mRightCount;
        else
            --mWrongCount;
        mCurrentAnswers.answers.removeAt(i);
        break;
    }
    if (classTestAnswerIsRight(q, given))
        ++mRightCount;
    else
        ++mWrongCount;
    StudentAnswer entry;
    entry.sid = sid;
    entry.answer = given;
    entry.answerTime = time;
    mCurrentAnswers.answers.append(entry);
    mFloatWindow->setUnAnswerCount(rosterSize() - mWrongCount - mRightCount);
    mQuestionList->updateAnswerCount(mRightCount + mWrongCount, 0);
}

void ClassTestCore::onNext()
{
    if (!mTestOpen)
        return;
    mStartWindow->stopCountdown();
    mPaused = false;
    endCurrent();
}

void ClassTestCore::onAnswerTimeOut()
{
    qInfo().noquote() << QStringLiteral("onAnswerTimeOut");
    if (!mTestOpen)
        return;
    endCurrent();
}

void ClassTestCore::recordCurrent()
{
    // One entry per question: a question run again replaces what it had.
    for (int i = 0; i < mRecord.questions.size(); ++i) {
        if (mRecord.questions.at(i).id == mCurrentAnswers.id) {
            mRecord.questions.replace(i, mCurrentAnswers);
            return;
        }
    }
    mRecord.questions.append(mCurrentAnswers);
}

void ClassTestCore::endCurrent()
{
    if (!mRunning)
        return;
    const ExamRunQuestion &q = current();
    if (q.type == ExamRunQuestion::NoCards) {
        onQaFinish(0, QString());
        return;
    }
    if (!R2208Comunicator::instance()->endQuestion()) {
        qWarning().noquote() << QStringLiteral("question end not sent: %1").arg(q.recordId);
        stationLost();
        return;
    }
    if (mCurrentAnswers.answers.isEmpty())
        return;
    ResultUploadLine::Entry entry;
    entry.route = uploadRoute();
    entry.answering = mAnswering;
    entry.groupId = classGroupId();
    entry.examId = mExamId;
    entry.questionId = q.recordId;
    entry.answers = mCurrentAnswers.answers;
    entry.lastRecordData = mCurrentIndex + 1 >= mQuestions.size() ? 1 : 0;
    ResultUploadLine::instance()->enqueue(entry);
    recordCurrent();
    int right = 0;
    for (const StudentAnswer &a : qAsConst(mCurrentAnswers.answers))
        right += classTestAnswerIsRight(q, a.answer) ? 1 : 0;
    mQuestionList->updateAnswerCount(right, mCurrentAnswers.answers.size() - right);
}

void ClassTestCore::onQaFinish(int code, const QString &msg)
{
    if (!mRunning) {
        qInfo().noquote() << QStringLiteral("exam is not running");
        return;
    }
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("onQaFinish code: %1 msg: ").arg(code) + msg;
        mRunning = false;
        mQuestionList->setEnabled(true);
        mStartWindow->setIdle();
        AutoTimeoutMessageBox::warning(mQuestionList, QStringLiteral("警告"), msg, QMessageBox::Ok);
        return;
    }
    if (mCurrentIndex + 1 < mQuestions.size()) {
        const bool pauseAfter = current().pause == 1;
        onQuestionSelected(mCurrentIndex + 1);
        if (pauseAfter)
            mPaused = true;
        const ExamRunQuestion &q = current();
        mRightCount = 0;
        mWrongCount = 0;
        mCurrentAnswers = ExamRecordQuestion();
        mCurrentAnswers.id = q.recordId;
        if (!armStation(q)) {
            qWarning().noquote() << QStringLiteral("question start not sent: %1").arg(q.recordId);
            stationLost();
            return;
        }
        mStartWindow->startCountdown();
        if (mPaused)
            mStartWindow->pauseCountdown();
        return;
    }
    mRunning = false;
    mPaused = false;
    mQuestionList->setEnabled(true);
    mStartWindow->setIdle();
    if (mFloatWindow->isVisible())
        onMaxiClicked();
    ClassContext::instance()->running = false;
}

// ---- Station and uploads ------------------------------------------------------------------------

void ClassTestCore::stationLost()
{
    // Cleared first: nothing the box's own event loop delivers may move the test on.
    mRunning = false;
    AutoTimeoutMessageBox::information(mQuestionList, QStringLiteral("提示"), QString::fromUtf8(kStationLostText),
                                       QMessageBox::Ok);
    closeTest();
}

void ClassTestCore::onConnectStateChanged(int state)
{
    if (state != 0)
        return;
    qInfo().noquote() << QStringLiteral("bluetooth disconnected");
    if (mRunning && mTestOpen)
        stationLost();
}

void ClassTestCore::onUploadExamAnswerResult(int code, const QString &msg, int examRecordId)
{
    qInfo().noquote() << QStringLiteral("onUploadExamAnswerResult code: %1 examRecordId: %2").arg(code).arg(examRecordId)
                      << msg;
    if (code == 0)
        mRecord.examRecordId = examRecordId;
}

// ---- Results, badges, minimising ----------------------------------------------------------------

void ClassTestCore::onViewResult()
{
    if (!mTestOpen || mQuestions.isEmpty())
        return;
    const ExamRunQuestion &q = current();
    const auto recorded = std::find_if(mRecord.questions.cbegin(), mRecord.questions.cend(),
                                       [&q](const ExamRecordQuestion &r) { return r.id == q.recordId; });
    if (recorded == mRecord.questions.cend())
        return;
    Q_EMIT show_result_window();
    TResultWindow *window = nullptr;
    switch (q.type) {
    case ExamRunQuestion::SingleChoice:
        window = new TChoiceResultWindow(nullptr);
        break;
    case ExamRunQuestion::MultipleChoice:
        window = new TMultipleChoiceResultWindow(nullptr);
        break;
    case ExamRunQuestion::TrueFalse:
        window = new TJudgeResultWindow(nullptr);
        break;
    default:
        return;
    }
    connect(mStartWindow, &QObject::destroyed, window, &TResultWindow::closeAll);
    connect(this, &ClassTestCore::show_result_window, window, &TResultWindow::closeAll);
    window->setRecordAnswers(*recorded, q.rightAnswer);
    window->showResultView();
    window->move(mQuestionList->x() - window->width(), mQuestionList->y());
    window->show();

    if (q.analysis.isEmpty())
        return;
    auto *analysis = new TExamQuestionAnalysisWindow(q.analysis, nullptr);
    connect(this, &ClassTestCore::show_result_window, analysis, &QWidget::close);
    connect(mStartWindow, &QObject::destroyed, analysis, &QWidget::close);
    QPoint at((Settings::instance()->screenWidth() - analysis->width()) / 2,
              Settings::instance()->usableScreenHeight() - analysis->height() - scaledInt(50));
    // On a small screen the middle of the screen is under the result window: keep both readable.
    if (QRect(at, analysis->size()).intersects(window->geometry()))
        at.setX(qMax(0, window->x() - analysis->width()));
    analysis->move(at);
    analysis->show();
}

void ClassTestCore::onBadgeIssueClicked()
{
    if (!mTestOpen)
        return;
    QWidget *window = makeBadgeWindow();
    if (!window) {
        qInfo().noquote() << QStringLiteral("no badge window for class tests");
        return;
    }
    connect(this, &ClassTestCore::close_all, window, &QWidget::close);
    window->move(Settings::instance()->screenWidth() - window->width(), mStartWindow->y() + mStartWindow->height());
    window->show();
}

void ClassTestCore::onMiniClicked()
{
    if (!mTestOpen)
        return;
    mFloatWindow->show();
    mStartWindow->hide();
    mQuestionList->hide();
}

void ClassTestCore::onMaxiClicked()
{
    if (!mTestOpen)
        return;
    mFloatWindow->hide();
    mStartWindow->show();
    mQuestionList->show();
}
