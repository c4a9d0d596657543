/*
 * Turns the teacher's presses into calls on the ClassTestFlow and shows the Step or End each call
 * returns in the test's windows. A start press goes through onOperate() to showStep(); Next and
 * the countdown's time-out end the question through endCurrent(), and the move to the next
 * question comes later, with the station's finish report, again through showStep(). The flow's
 * open flag decides whether a press counts, and the window pointers are set only between
 * openTestWindows() and endTest(). endTest() takes effect once for an open test, whichever way the
 * closing began.
 */
#include "quiz/classtestcore.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/modalquestion.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/paperviewer.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texamquestionanalysiswindow.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tjudgeresultwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "shell/featureregistry.h"
#include "shell/rightedgeplacement.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

namespace {

const char *const kStationLostText =
    "数据基站连接断开，将自动退出本次测验，本题测验结果无效，请重新进入继续测验";
const char *const kTeacherChangedText =
    "已有其他教师登录，本次测验已结束。已作答的结果仍属于原教师，将在其下次登录后上传。";

} // namespace

ClassTestCore::ClassTestCore(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services),
      mFlow(services.station, services.studentData, services.classContext, services.uploadLine)
{
    connect(&mFlow, &ClassTestFlow::answer_taken, this, &ClassTestCore::showAnswerCounts);
    connect(&mFlow, &ClassTestFlow::finished, this, &ClassTestCore::showStep);
    connect(&mFlow, &ClassTestFlow::station_lost, this, &ClassTestCore::stationLost);
    // This link lasts as long as the object, not just one test, so onLogin() itself checks that a
    // test is open.
    connect(&mServices.platform, &PlatMgr::login_result, this, &ClassTestCore::onLogin);
}

ClassTestCore::~ClassTestCore()
{
    // The windows have no parent: a processor that goes while its test is open takes them along,
    // and nothing its flow hears meanwhile reaches it.
    disconnect(&mFlow, nullptr, this, nullptr);
    if (mStartWindow) {
        // Without this, deleting the window would emit destroyed() and run endTest() on an object
        // whose subclass part is already gone.
        disconnect(mStartWindow, nullptr, this, nullptr);
        delete mStartWindow;
    }
    // After endTest() these pointers are null and the deletes do nothing.
    delete mQuestionList;
    delete mFloatWindow;
}

// ---- Paper viewer -------------------------------------------------------------------------------

void ClassTestCore::viewerPlay()
{
    auto *viewer = featureInterface<PaperViewer>();
    // The viewer is made at the first paper and kept for the later ones; while none could be made,
    // each new test tries again.
    if (!mViewer && viewer)
        mViewer = viewer->create(this, mServices.platform);
    if (!mViewer) {
        qInfo().noquote() << QStringLiteral("no paper viewer, not shown: ") + mShownPaperPath;
        return;
    }
    mViewer->play(mShownPaperPath, QStringLiteral("play"));
}

void ClassTestCore::viewerExamination(int page)
{
    if (!mViewer) {
        qInfo().noquote() << QStringLiteral("no paper viewer, page not turned: %1").arg(page);
        return;
    }
    mViewer->examination(mShownPaperPath, page, QString(), 0);
}

void ClassTestCore::viewerClose()
{
    if (!mViewer) {
        qInfo().noquote() << QStringLiteral("no paper viewer, nothing to close: ") + mShownPaperPath;
        return;
    }
    mViewer->close(mShownPaperPath);
}

// ---- Opening and closing ------------------------------------------------------------------------

void ClassTestCore::setPaper(const QList<ExamRunQuestion> &questions, const ExamRecord &record, int examId,
                             const QString &shownPaperPath)
{
    mFlow.load(questions, record, examId);
    mShownPaperPath = shownPaperPath;
}

void ClassTestCore::openTestWindows()
{
    // The flow is opened before the windows exist, because it resets the index, counts and pause
    // that they will show.
    mFlow.open(uploadRoute());
    // 0 stands for no teacher logged in. A test opened that way is ended by the first login that
    // brings another id, since onLogin() compares with this value.
    mOpenTeacher = mServices.platform.loggedIn() ? mServices.platform.teacherUserId() : 0;

    const QRect screen = ScreenPlacement::usableArea();

    mStartWindow = makeControlWindow();
    mStartWindow->updateTitle(testTitle());
    mStartWindow->move(RightEdgePlacement::high(mStartWindow->size(), screen));
    mStartWindow->show();
    mStartWindow->setBadgeIssueVisible(!record().questions.isEmpty());

    // Placement is a chain: the list is placed under the control window's geometry and the
    // floating window under the list's, so each must have its size and position before the next is
    // moved.
    mQuestionList = makeQuestionList();
    mQuestionList->move(RightEdgePlacement::under(mQuestionList->size(), mStartWindow->geometry()));
    mQuestionList->show();

    // Made but not shown: it appears when the teacher minimises the test.
    mFloatWindow = new TExamFloatWindow(nullptr);
    mFloatWindow->move(RightEdgePlacement::under(mFloatWindow->size(), mQuestionList->geometry()) +
                       QPoint(0, 10));

    // The countdown also reaches the floating window while it is hidden, so its time is right the
    // moment it is shown.
    connect(mStartWindow, &TExamStartWindow::answer_time_left, mFloatWindow, &TExamFloatWindow::setLeftTime);
    connect(mFloatWindow, &TExamFloatWindow::clicked, this, &ClassTestCore::onMaxiClicked);
    connect(mQuestionList, &ExamQuestionListBase::question_selected, this,
            &ClassTestCore::onQuestionSelected);
    // By the time destroyed() comes the window is a bare QObject: it is not reached through its
    // type any more, and its links go with it.
    connect(mStartWindow, &QObject::destroyed, this, [this] { endTest(true); });
    connect(mStartWindow, &TExamStartWindow::operate_clicked, this, &ClassTestCore::onOperate);
    connect(mStartWindow, &TExamStartWindow::next_clicked, this, &ClassTestCore::onNext);
    connect(mStartWindow, &TExamStartWindow::view_result, this, &ClassTestCore::onViewResult);
    connect(mStartWindow, &TExamStartWindow::answer_time_out, this, &ClassTestCore::onAnswerTimeOut);
    connect(mStartWindow, &TExamStartWindow::badge_issue_clicked, this, &ClassTestCore::onBadgeIssueClicked);
    connect(mStartWindow, &TExamStartWindow::mini_clicked, this, &ClassTestCore::onMiniClicked);

    qInfo().noquote() << QStringLiteral("exam paper: ") + mShownPaperPath;
    viewerPlay();
}

void ClassTestCore::closeTest()
{
    if (!isTestOpen())
        return;
    if (mStartWindow)
        mStartWindow->close();
    // The window deletes itself later; the test ends now, so nothing reaches it meanwhile.
    endTest(false);
}

void ClassTestCore::endTest(bool controlWindowGone)
{
    // close() returns true once for an open test. A second call, for example from destroyed()
    // after closeTest(), stops here.
    if (!mFlow.close())
        return;
    Q_EMIT close_all();
    // The closed window may be destroyed only later. Were its destroyed() still linked, it would
    // end whatever test is open by then.
    if (!controlWindowGone && mStartWindow)
        disconnect(mStartWindow, nullptr, this, nullptr);
    if (mFloatWindow)
        mFloatWindow->close();
    if (mQuestionList)
        mQuestionList->close();
    // Closed windows can live on for a while, so the pointers are cleared by hand instead of
    // waiting for QPointer to do it.
    mStartWindow = nullptr;
    mQuestionList = nullptr;
    mFloatWindow = nullptr;
    viewerClose();
    // Called last, so that a subclass finds no test open and no windows when it reacts.
    testClosed();
}

// ---- Questions ----------------------------------------------------------------------------------

void ClassTestCore::onQuestionSelected(int index)
{
    // The flow refuses an index out of range but not a selection during a run; what prevents that
    // is the list being disabled in showStep().
    if (mFlow.select(index))
        showQuestion(index);
}

void ClassTestCore::showQuestion(int index)
{
    mQuestionList->setSelection(index);
    const ExamRunQuestion &q = runQuestions().at(index);
    const ExamRecordQuestion *recorded = mFlow.recorded(index);
    // A question without an entry in the record shows 0 answers. The floating window below starts
    // from the whole class as unanswered.
    mStartWindow->updateQuestion(q.answerTime, q.type, recorded ? recorded->answers.size() : 0);
    mFloatWindow->setLeftTime(q.answerTime);
    mFloatWindow->setUnAnswerCount(mFlow.classSize());
    viewerExamination(q.page);
}

bool ClassTestCore::resumesOn(int button) const
{
    // Every button other than Yes means starting over.
    return button == QMessageBox::Yes;
}

void ClassTestCore::onOperate()
{
    if (!isTestOpen() || runQuestions().isEmpty())
        return;
    // The same button starts, pauses and resumes. A pause stops only the countdown: cards are
    // still taken, since the flow's take() does not look at it.
    if (isRunning()) {
        if (mFlow.togglePause())
            mStartWindow->pauseCountdown();
        else
            mStartWindow->resumeCountdown();
        return;
    }
    bool resume = false;
    if (mFlow.offersResume()) {
        const int choice = ModalQuestion::ask(mStartWindow, QMessageBox::Information,
                                              QStringLiteral("请选择"), QStringLiteral("继续上次测验?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No, {this});
        // The question box runs its own event loop, so the test may have closed behind it. Gone is
        // compared first, before any member is read.
        if (choice == ModalQuestion::Gone || !isTestOpen())
            return;
        resume = resumesOn(choice);
    }
    showStep(mFlow.start(resume));
}

// Brings the windows in line with a step the flow has already carried out. Started and StationLost
// share a branch, so that the question whose start failed is on show when the lost-station box
// appears.
void ClassTestCore::showStep(const ClassTestFlow::Step &step, const QString &msg)
{
    switch (step.kind) {
    case ClassTestFlow::Step::None:
        return;
    case ClassTestFlow::Step::Started:
    case ClassTestFlow::Step::StationLost:
        // The counts in the list belong to the record the flow has just dropped.
        if (step.restarted)
            mQuestionList->resetAnswerCounts();
        showQuestion(step.index);
        // Locked for the whole run, as a selection now would change the flow's current question
        // under the cards' answers.
        mQuestionList->setEnabled(false);
        if (step.kind == ClassTestFlow::Step::StationLost) {
            // stationLost() closes the test and clears the window pointers, so nothing after it
            // may touch them.
            stationLost();
            return;
        }
        mStartWindow->startCountdown();
        // A question that follows one marked for a pause is armed and shown, but its countdown
        // stands until the teacher presses resume.
        if (step.paused)
            mStartWindow->pauseCountdown();
        return;
    case ClassTestFlow::Step::Failed:
        mQuestionList->setEnabled(true);
        mStartWindow->setIdle();
        AutoTimeoutMessageBox::warning(mQuestionList, QStringLiteral("警告"), msg, QMessageBox::Ok);
        return;
    case ClassTestFlow::Step::Done:
        mQuestionList->setEnabled(true);
        mStartWindow->setIdle();
        // If the test was minimised during the run, the full windows come back for the results.
        if (mFloatWindow->isVisible())
            onMaxiClicked();
        return;
    }
}

void ClassTestCore::showAnswerCounts()
{
    // With 40 students, 25 right and 5 wrong, the floating window shows 10 and the list gets 30
    // and 0. The list gets the split into right and wrong only when endCurrent() has queued the
    // question.
    mFloatWindow->setUnAnswerCount(mFlow.unanswered());
    mQuestionList->updateAnswerCount(rightCount() + wrongCount(), 0);
}

void ClassTestCore::onNext()
{
    if (!isTestOpen())
        return;
    // Stopped before ending, so that the countdown's time-out does not end the same question
    // again.
    mStartWindow->stopCountdown();
    endCurrent(true);
}

void ClassTestCore::onAnswerTimeOut()
{
    qInfo().noquote() << QStringLiteral("onAnswerTimeOut");
    // No check for an open test is needed: the flow then answers NotRunning and nothing happens.
    endCurrent(false);
}

// Ends the question but does not advance. After NoAnswers or Queued the next question waits for
// the station's finish report, which arrives as the flow's finished signal.
void ClassTestCore::endCurrent(bool pressed)
{
    const ClassTestFlow::End ended = mFlow.end(pressed);
    switch (ended.kind) {
    case ClassTestFlow::End::NotRunning:
    case ClassTestFlow::End::NoAnswers:
        return;
    case ClassTestFlow::End::NoCards:
        // A question without cards never started a round on the station, so no finish report will
        // come; success is reported in its place and the test moves on.
        showStep(mFlow.finish(0, QString()));
        return;
    case ClassTestFlow::End::StationLost:
        stationLost();
        return;
    case ClassTestFlow::End::Queued:
        mQuestionList->updateAnswerCount(ended.right, ended.wrong);
        return;
    }
}

// ---- The lost station, another teacher ----------------------------------------------------------

void ClassTestCore::stationLost()
{
    // Stopped first: nothing the box's own event loop delivers may move the test on.
    mFlow.loseStation();
    AutoTimeoutMessageBox::information(mQuestionList, QStringLiteral("提示"),
                                       QString::fromUtf8(kStationLostText), QMessageBox::Ok);
    // The test may have been closed while the box stood, which closeTest() checks for itself.
    closeTest();
}

void ClassTestCore::onLogin(int code)
{
    // The same teacher logging in again leaves the test alone. With a test opened by teacher 7, a
    // login of 7 returns here and a login of 9 goes on to end it.
    if (code != 0 || !isTestOpen() || !mServices.platform.loggedIn() ||
        mServices.platform.teacherUserId() == mOpenTeacher)
        return;
    qWarning().noquote().nospace() << "class test of teacher " << mOpenTeacher << " ends: teacher "
                                   << mServices.platform.teacherUserId() << " logged in";
    // The question running keeps what the cards gave, under the test's own teacher and class.
    endCurrent(true);
    closeTest();
    // From the event loop, with no parent: the test's windows are gone.
    QTimer::singleShot(0, [] {
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"),
                                           QString::fromUtf8(kTeacherChangedText), QMessageBox::Ok);
    });
}

// ---- Results, badges, minimising ----------------------------------------------------------------

void ClassTestCore::onViewResult()
{
    if (!isTestOpen() || runQuestions().isEmpty())
        return;
    const ExamRunQuestion &q = mFlow.current();
    const ExamRecordQuestion *recorded = mFlow.recorded(currentIndex());
    // A question gets its entry when its answers are queued, so one still in its first run has no
    // result to show.
    if (!recorded)
        return;
    // Emitted before the new windows are connected to it, or they would be closed along with the
    // earlier ones.
    Q_EMIT show_result_window();
    TResultWindow *window = nullptr;
    switch (q.type) {
    case ExamRunQuestion::SingleChoice:
        window = new TChoiceResultWindow(mServices.studentData, nullptr);
        break;
    case ExamRunQuestion::MultipleChoice:
        window = new TMultipleChoiceResultWindow(mServices.studentData, nullptr);
        break;
    case ExamRunQuestion::TrueFalse:
        window = new TJudgeResultWindow(mServices.studentData, nullptr);
        break;
    default:
        return;
    }
    connect(mStartWindow, &QObject::destroyed, window, &TResultWindow::closeAll);
    connect(this, &ClassTestCore::show_result_window, window, &TResultWindow::closeAll);
    window->setRecordAnswers(*recorded, q.rightAnswer);
    window->showResultView();
    // Directly left of the list with the tops level: a list at x 1600 and a window 900 wide give x
    // 700.
    window->move(mQuestionList->x() - window->width(), mQuestionList->y());
    window->show();

    if (q.analysis.isEmpty())
        return;
    auto *analysis = new TExamQuestionAnalysisWindow(q.analysis, nullptr);
    connect(this, &ClassTestCore::show_result_window, analysis, &QWidget::close);
    connect(mStartWindow, &QObject::destroyed, analysis, &QWidget::close);
    const QRect area = ScreenPlacement::usableArea();
    // Centred across, with a gap below. In an area of 1920 by 1080 at the origin, a window of 800
    // by 300 with an unscaled gap of 50 goes to 560, 730. qMax keeps a window larger than the area
    // at its top left.
    QPoint at = area.topLeft() + QPoint(qMax(0, (area.width() - analysis->width()) / 2),
                                        qMax(0, area.height() - analysis->height() - scaledInt(50)));
    // On a small screen the middle of the screen is under the result window: keep both readable.
    if (QRect(at, analysis->size()).intersects(window->geometry()))
        at.setX(qMax(area.x(), window->x() - analysis->width()));
    analysis->move(at);
    analysis->show();
}

void ClassTestCore::onBadgeIssueClicked()
{
    if (!isTestOpen())
        return;
    QWidget *window = makeBadgeWindow();
    if (!window) {
        qInfo().noquote() << QStringLiteral("no badge window for class tests");
        return;
    }
    // The window has no parent here; close_all, the first thing endTest() emits, is what closes it
    // with the test.
    connect(this, &ClassTestCore::close_all, window, &QWidget::close);
    window->move(RightEdgePlacement::under(window->size(), mStartWindow->geometry()));
    window->show();
}

void ClassTestCore::onMiniClicked()
{
    if (!isTestOpen())
        return;
    mFloatWindow->show();
    mStartWindow->hide();
    mQuestionList->hide();
}

void ClassTestCore::onMaxiClicked()
{
    // Also reached from showStep() when the last question is done, not just from a click on the
    // floating window.
    if (!isTestOpen())
        return;
    mFloatWindow->hide();
    mStartWindow->show();
    mQuestionList->show();
}
