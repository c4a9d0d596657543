#include "remote/phonewindows.h"

#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/studentdata.h"
#include "quiz/choiceresultwindow.h"
#include "quiz/groupresultwindow2.h"
#include "quiz/judgeresultwindow.h"
#include "quiz/multiplechoiceresultwindow.h"
#include "quiz/resultlistwindow.h"
#include "quiz/resultwindow.h"
#include "quiz/teaminfoparser.h"
#include "quiz/teststartwindow.h"
#include "remote/phoneform.h"
#include "rewards/badgewindow.h"

#include <QDebug>
#include <QTimer>
#include <QWidget>

namespace {

// Empties one of the phone's window slots: the window fades out and closes itself, and the slot
// forgets it at once so that the next command makes a new one.
template <typename Window> void closeHubSlot(QPointer<Window> &slot)
{
    if (slot)
        slot->closeAnimation();
    slot.clear();
}

} // namespace

PhoneWindows::PhoneWindows(StudentData &students, const QWidget &anchor, QObject *parent)
    : QObject(parent), mStudents(students), mAnchor(anchor)
{
}

PhoneWindows::~PhoneWindows()
{
    // The phone's windows have no parent; those still in their slots go with the hub.
    delete mTestStartWindow;
    delete mResultWindow;
    delete mResultListWindow;
    delete mGroupStartWindow;
    delete mGroupResultWindow;
    delete mBadgeWindow;
}

TestStartWindow *PhoneWindows::testStartWindow() const
{
    return mTestStartWindow;
}

ResultWindow *PhoneWindows::resultWindow() const
{
    return mResultWindow;
}

ResultListWindow *PhoneWindows::resultListWindow() const
{
    return mResultListWindow;
}

TestStartWindow *PhoneWindows::groupStartWindow() const
{
    return mGroupStartWindow;
}

GroupResultWindow2 *PhoneWindows::groupResultWindow() const
{
    return mGroupResultWindow;
}

BadgeWindow *PhoneWindows::badgeWindow() const
{
    return mBadgeWindow;
}

int PhoneWindows::studentCount() const
{
    return int(mStudents.students.size());
}

QRect PhoneWindows::availableArea() const
{
    return ScreenPlacement::currentArea();
}

PhoneWindowPlacement::Layout PhoneWindows::phoneLayout() const
{
    PhoneWindowPlacement::Sizes sizes;
    sizes.start = scaledSize(QSize(TestStartWindow::kWidth, TestStartWindow::kHeight));
    sizes.result = scaledSize(QSize(ResultWindow::kWidth, ResultWindow::kHeight));
    sizes.teams = scaledSize(QSize(GroupResultWindow2::kWidth, GroupResultWindow2::kHeight));
    sizes.list = scaledSize(QSize(ResultListWindow::kWidth, ResultListWindow::kHeight));
    sizes.badge = scaledSize(QSize(BadgeWindow::kWidth, BadgeWindow::kHeight));
    return PhoneWindowPlacement::arrange(availableArea(), mAnchor.y(), sizes);
}

void PhoneWindows::place(BaseWindow *window, const QRect &area)
{
    // Also where a restore from full-screen mode returns to; the window scales its content.
    window->setBaseGeometry(area.x(), area.y(), area.width(), area.height());
}

void PhoneWindows::onTestStart(QString type)
{
    mQuestionType = type;
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
    if (type == QLatin1String("group_answer") || type == QLatin1String("group_preempt")) {
        closeHubSlot(mTestStartWindow);
        if (!mGroupStartWindow) {
            mGroupStartWindow = new TestStartWindow;
            mGroupStartWindow->setTotalCount(studentCount());
        }
        mGroupStartWindow->setAnswerCount(0);
        mGroupStartWindow->startTest(type, true, 0);
        place(mGroupStartWindow, phoneLayout().start);
    } else {
        closeHubSlot(mGroupStartWindow);
        if (!mTestStartWindow) {
            mTestStartWindow = new TestStartWindow;
            place(mTestStartWindow, phoneLayout().start);
            mTestStartWindow->setTotalCount(studentCount());
        }
        mTestStartWindow->setAnswerCount(0);
        mAnswerStatistics.clear();
        mTestStartWindow->startTest(type, true, 0);
    }
    if (mGroupResultWindow)
        mGroupResultWindow->resetScores();
}

void PhoneWindows::onTestReport(int respondents, int)
{
    if (mTestStartWindow)
        mTestStartWindow->setAnswerCount(respondents);
}

void PhoneWindows::onIqaResult(QString uploadTime, QString rightAnswer, QString studentAnswerInfo,
                               QString question_type, QString show_type, QString show_list)
{
    qInfo().noquote() << QStringLiteral("onIqaResult: ") + PhoneForm::logText(rightAnswer);
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);
    if (rightAnswer == QStringLiteral("对"))
        rightAnswer = QStringLiteral("Y");
    else if (rightAnswer == QStringLiteral("错"))
        rightAnswer = QStringLiteral("N");
    mAnswerStatistics.rightAnswer = rightAnswer;
    mAnswerStatistics.parseAnswerInfo(studentAnswerInfo.toUtf8(), uploadTime, mStudents);
    if (!show_type.isEmpty() && !question_type.isEmpty()) {
        mQuestionType = question_type;
        mAnswerStatistics.groupByAnswer(mQuestionType);
        onShowResultView(show_type);
        if (!show_list.isEmpty())
            onShowResultList(show_list);
    } else {
        mAnswerStatistics.groupByAnswer(mQuestionType);
    }
}

void PhoneWindows::onShowResultView(QString view)
{
    qInfo().noquote() << QStringLiteral("show result: ") + PhoneForm::logText(view);
    if (mAnswerStatistics.answers.isEmpty()) {
        qInfo() << "answer is empty, please wait a second";
        // The answers may still be on their way: the view is shown a moment later, as the phone's
        // commands meanwhile left the answers. The GUI thread never waits for it, and requests
        // that come meanwhile change only which view that will be.
        mPendingResultView = view;
        if (!mResultViewDelay) {
            mResultViewDelay = new QTimer(this);
            mResultViewDelay->setSingleShot(true);
            mResultViewDelay->setInterval(500);
            connect(mResultViewDelay, &QTimer::timeout, this, [this] { showResultView(mPendingResultView); });
        }
        if (!mResultViewDelay->isActive())
            mResultViewDelay->start();
        return;
    }
    showResultView(view);
}

void PhoneWindows::showResultView(const QString &view)
{
    if (mResultViewDelay)
        mResultViewDelay->stop();
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);

    ResultWindow *window = nullptr;
    if (mQuestionType == AnswerStatistics::kTrueFalse)
        window = new JudgeResultWindow;
    else if (mQuestionType == AnswerStatistics::kSingleChoice)
        window = new ChoiceResultWindow;
    else if (mQuestionType == AnswerStatistics::kMultipleChoice)
        window = new MultipleChoiceResultWindow(mAnswerStatistics.rightAnswer);
    else
        return;
    mResultWindow = window;
    window->setStudentCount(studentCount());
    place(window, phoneLayout().result);
    // The groups are made again from the answers as they stand, so that the view never shows
    // the counts of an earlier question (none at all before the first answer).
    mAnswerStatistics.groupByAnswer(mQuestionType);
    window->setAnswerStatistics(mAnswerStatistics);
    window->showView(view);
}

void PhoneWindows::onShowResultList(QString result)
{
    qInfo().noquote() << QStringLiteral("showResultList: ") + PhoneForm::logText(result);
    if (mAnswerStatistics.answers.isEmpty()) {
        qInfo() << "onShowResultList while no answers, return";
        return;
    }
    if (!mResultListWindow) {
        mResultListWindow = new ResultListWindow(mStudents, false);
        place(mResultListWindow, phoneLayout().list);
    }
    QString answer = result;
    if (result == QStringLiteral("对"))
        answer = QStringLiteral("Y");
    else if (result == QStringLiteral("错"))
        answer = QStringLiteral("N");
    else if (result == QStringLiteral("未答"))
        answer = AnswerStatistics::kNoAnswer;
    else if (result == QStringLiteral("其他"))
        answer = AnswerStatistics::kOther;
    mResultListWindow->setAnswerStudents(answer, mAnswerStatistics);
}

void PhoneWindows::onCloseResultList()
{
    closeHubSlot(mResultListWindow);
}

void PhoneWindows::onIQA_exit()
{
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
}

void PhoneWindows::onLeaveTest()
{
    onIQA_exit();
}

void PhoneWindows::onShowExamination(QString, int, QString question_type, int time)
{
    // The executor turns the paper to the question in any case; only a timed question opens
    // the countdown here.
    if (time <= 0)
        return;
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
    mTestStartWindow = new TestStartWindow;
    place(mTestStartWindow, phoneLayout().start);
    mTestStartWindow->setTotalCount(studentCount());
    mTestStartWindow->setAnswerCount(0);
    mAnswerStatistics.clear();
    mTestStartWindow->startTest(question_type, false, time);
}

void PhoneWindows::onExamniationEnd(QString)
{
    closeHubSlot(mTestStartWindow);
}

void PhoneWindows::onGroupInfo(QString teamInfos, QString type)
{
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
    QList<TeamInfo *> teams;
    parseTeamInfos(teamInfos, teams);
    if (teams.isEmpty())
        return;
    if (!mGroupResultWindow)
        mGroupResultWindow = new GroupResultWindow2;
    // The window keeps copies; the parsed records are ours to free.
    mGroupResultWindow->setTeamInfos(teams, type);
    qDeleteAll(teams);
    if (!mGroupResultWindow->isVisible())
        place(mGroupResultWindow, phoneLayout().teams);
    if (mShowTeam)
        mGroupResultWindow->showAnimation();
}

void PhoneWindows::onGroupResult(int teamId, int rank, int totalScore, int currentScore, bool hasCompleted,
                                 QString type)
{
    if (mGroupResultWindow)
        mGroupResultWindow->setTeamResult(teamId, rank, totalScore, currentScore, hasCompleted, type);
}

void PhoneWindows::onGroupExit()
{
    closeHubSlot(mGroupStartWindow);
}

void PhoneWindows::onHideGroupInfo()
{
    closeHubSlot(mGroupResultWindow);
}

void PhoneWindows::onExitInteractive()
{
    closeHubSlot(mTestStartWindow);
    closeHubSlot(mResultWindow);
    closeHubSlot(mResultListWindow);
    closeHubSlot(mGroupStartWindow);
    closeHubSlot(mGroupResultWindow);
}

void PhoneWindows::setAllVisible(bool visible)
{
    const QList<BaseWindow *> windows{mTestStartWindow, mResultWindow, mResultListWindow, mGroupStartWindow,
                                      mGroupResultWindow};
    for (BaseWindow *window : windows) {
        if (!window)
            continue;
        if (visible)
            window->showAnimation();
        else
            window->hide();
    }
}

void PhoneWindows::setShowTeam(bool show)
{
    mShowTeam = show;
    if (!mGroupResultWindow)
        return;
    if (show)
        mGroupResultWindow->showAnimation();
    else
        mGroupResultWindow->hide();
}

void PhoneWindows::onSetFullscreenMode(bool is_fullscreen)
{
    if (is_fullscreen) {
        // Left to right: the answer list, the start windows, the results, the team scores.
        QList<BaseWindow *> shown;
        for (BaseWindow *window : QList<BaseWindow *>{mResultListWindow, mTestStartWindow, mGroupStartWindow,
                                                      mResultWindow, mGroupResultWindow}) {
            if (window && window->isVisible())
                shown << window;
        }
        const QList<QRect> cells = PhoneWindowPlacement::fullscreenCells(availableArea(), shown.size());
        for (int k = 0; k < shown.size(); ++k)
            shown.at(k)->maximizeAnimation(cells.at(k));
    } else {
        for (BaseWindow *window : QList<BaseWindow *>{mTestStartWindow, mResultWindow, mResultListWindow,
                                                      mGroupResultWindow, mGroupStartWindow}) {
            if (window)
                window->restoreAnimation();
        }
    }
}

void PhoneWindows::onBadgeIssue(QString, QString, QString count, QString, QString, QString,
                                QString studentIds, QString)
{
    if (!mBadgeWindow) {
        mBadgeWindow = new BadgeWindow(mStudents);
        mBadgeWindow->move(phoneLayout().badge.topLeft());
    }
    // A count that is not a decimal number reads as 0.
    mBadgeWindow->addItems(studentIds, count.toInt(nullptr, 10));
}
