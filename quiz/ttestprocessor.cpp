/*
 * Ties the start window and the current result window to mFlow, which runs the question and its
 * upload. A start opens a result window, counts reach it while the question runs, and a stop or
 * the flow's own end hands it the answers. The right answer picked there comes back through
 * uploadAnswer(), and after the upload the right answerers may be offered a badge. Windows can
 * close while a message box is open, so they are held in QPointers and checked before use.
 * Destruction of the start window ends everything.
 */
#include "quiz/ttestprocessor.h"

#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/team.h"
#include "cloud/teamcompeteresult.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/modalquestion.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/tjudgeresultwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "quiz/tteststartwindow.h"
#include "shell/rightedgeplacement.h"
#include "shell/stationrefusal.h"
#include "shell/teamscoreboard.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace {

// The class test tells of its award over the start window, which stays usable meanwhile.
AwardRequest::Style awardStyle()
{
    AwardRequest::Style style;
    style.busyDialog = false;
    style.noticeTitle = QStringLiteral("提示");
    style.failureTitle = QStringLiteral("警告");
    style.failureAsReason = false;
    return style;
}

} // namespace

TTestProcessor::TTestProcessor(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services),
      mFlow(services.station, services.studentData, services.classContext, services.platform,
            services.teamScores, services.uploadLine),
      mAward(nullptr, *services.platform.badges(), *services.platform.badgeHistory(),
             *services.platform.timetable(), awardStyle())
{
    // Without a parent, the window is not deleted by this object; instead its destruction ends the
    // processor through onTestDestroyed().
    mStartWindow = new TTestStartWindow(nullptr);
    connect(mStartWindow, &QObject::destroyed, this, &TTestProcessor::onTestDestroyed);
    connect(mStartWindow, &TTestStartWindow::test_start, this, &TTestProcessor::onTestStart);
    connect(mStartWindow, &TTestStartWindow::test_stop, this, &TTestProcessor::onTestStop);

    // Until the first question starts, this window shows how many of the class have answered: 0.
    adoptResultWindow(new TChoiceResultWindow(mServices.studentData, nullptr));

    connect(&mFlow, &QuickQuestionFlow::answers_changed, this, [this](int count) {
        if (mResultWindow)
            mResultWindow->setAnsweredCount(count);
    });
    connect(&mFlow, &QuickQuestionFlow::ended, this, &TTestProcessor::showCollectedAnswers);
    connect(&mFlow, &QuickQuestionFlow::ready, this, [this] {
        if (mStartWindow)
            mStartWindow->resetToIdle();
    });
    connect(&mFlow, &QuickQuestionFlow::failed, this, [this](const QString &error) {
        AutoTimeoutMessageBox::warning(mStartWindow, QStringLiteral("警告"), error, QMessageBox::Ok);
    });
    connect(&mFlow, &QuickQuestionFlow::station_lost, this, [this] {
        // A question under way keeps what came before the loss: the teacher hears how much.
        if (mFlow.isRunning())
            StationRefusal::lostWhileRunning(mStartWindow, QStringLiteral("本题"), mFlow.answers().size(),
                                             QStringLiteral("答案"));
        else
            AutoTimeoutMessageBox::warning(mStartWindow, QStringLiteral("提示"), QStringLiteral("数据基站连接已断开"),
                                           QMessageBox::Ok);
    });
    connect(&mFlow, &QuickQuestionFlow::uploaded, this, &TTestProcessor::onUploaded);
    connect(&mFlow, &QuickQuestionFlow::upload_failed, this, &TTestProcessor::reofferUpload);
    PlatMgr *cloud = &mServices.platform;
    connect(mServices.platform.classes(), &ClassDataApi::get_team_compete_result, this,
            &TTestProcessor::onGetTeamCompeteResult);
    // mAward was built with no window, because the start window did not exist yet when the members
    // were initialised.
    mAward.setWindow(mStartWindow);
    connect(&mAward.flow(), &AwardFlow::award_result, this, &TTestProcessor::onAwardResult);
    connect(cloud, &PlatMgr::session_invalid, this, &TTestProcessor::onSessionInvalid);

    const QString classId = mServices.classContext.classId;
    const int lesson = mServices.platform.timetable()->current_lesson();
    const QString today = mServices.platform.timetable()->today().toString(QStringLiteral("yyyy-MM-dd"));
    qInfo().noquote() << QStringLiteral("lesson: ") + QString::number(lesson) + QLatin1Char(' ') + today +
                             QStringLiteral(" groupid:") + classId;
    // The number returned here picks out the matching reply in onGetTeamCompeteResult(). The
    // connection above is already in place when the request goes out.
    mTeamPointsRequest = mServices.platform.classes()->get_team_compete(
        classId, ClassDataApi::teamTypeOf(mServices.classContext), QString::number(lesson), today);

    mFlow.chooseReward(mServices.platform.badges()->badgeList());
}

TTestProcessor::~TTestProcessor()
{
    deleteTeams();
}

void TTestProcessor::showWindows()
{
    if (mStartWindow) {
        mStartWindow->move(RightEdgePlacement::high(mStartWindow->size(), ScreenPlacement::usableArea()));
        mStartWindow->show();
    }
    // Comes second, because its place is taken from the start window's geometry, which the move
    // above has just set.
    if (mResultWindow) {
        placeUnderStartWindow(mResultWindow);
        mResultWindow->show();
        // The first result window gets its class size here; those opened by a start get it in
        // onTestStart().
        mResultWindow->setStudentCount(mServices.studentData.students.size());
    }
}

// ---- Windows ------------------------------------------------------------------------------------

TResultWindow *TTestProcessor::createResultWindow(int type)
{
    // Each type that mFlow.start() accepts needs a case here, because onTestStart() uses the
    // window without a null check. The windows have no parent and delete themselves on close.
    switch (type) {
    case 1:
        return new TChoiceResultWindow(mServices.studentData, nullptr);
    case 2:
        return new TMultipleChoiceResultWindow(mServices.studentData, nullptr);
    case 3:
        return new TJudgeResultWindow(mServices.studentData, nullptr);
    default:
        return nullptr;
    }
}

void TTestProcessor::adoptResultWindow(TResultWindow *window)
{
    connect(this, &TTestProcessor::exit_test, window, &TResultWindow::closeAll);
    connect(window, &QObject::destroyed, this, &TTestProcessor::onResultWindowDestroyed);
    connect(window, &TResultWindow::upload_answer, this, &TTestProcessor::uploadAnswer);
    mResultWindow = window;
}

void TTestProcessor::placeUnderStartWindow(TResultWindow *window)
{
    if (mStartWindow) {
        window->move(RightEdgePlacement::under(window->size(), mStartWindow->geometry()));
        return;
    }
    const QRect area = ScreenPlacement::usableArea();
    window->move(RightEdgePlacement::high(window->size(), area).x(), area.y());
}

void TTestProcessor::onExit()
{
    if (mStartWindow)
        mStartWindow->close();
}

void TTestProcessor::onResultWindowDestroyed()
{
    // The sender is not checked, so a window about to be replaced must be disconnected from this
    // slot first.
    mResultWindow = nullptr;
}

void TTestProcessor::onTestDestroyed()
{
    if (mEnded)
        return;
    // Set first, so that a second call does nothing. The flow is closed before exit_test takes the
    // result window down, and deleteLater() stands in for delete because this slot still runs
    // inside the start window's signal.
    mEnded = true;
    mFlow.close();
    Q_EMIT exit_test();
    deleteTeams();
    deleteLater();
}

// ---- The question ---------------------------------------------------------------------------------

void TTestProcessor::onTestStart(int type)
{
    // The refusal message may keep an event loop running, and this object can be gone when it
    // returns. The lambda therefore tests self before it reads mStartWindow, which is a member,
    // and the callers return at once.
    QPointer<TTestProcessor> self(this);
    const auto refuse = [this, self](StationRound::Start refused) {
        StationRefusal::shown(mStartWindow, refused);
        if (self && mStartWindow)
            mStartWindow->resetToIdle();
    };
    // The start frame goes out before anything changes on screen: a frame that did not go out
    // started no question, and the last result stays as it was.
    switch (mFlow.start(type, QDateTime::currentDateTime())) {
    case QuickQuestionFlow::Start::Connecting:
        refuse(StationRound::Start::Connecting);
        return;
    case QuickQuestionFlow::Start::Disconnected:
        refuse(StationRound::Start::Disconnected);
        return;
    case QuickQuestionFlow::Start::UnknownType:
        qWarning().noquote() << QStringLiteral("TTestProcessor: unknown question type ") +
                                    QString::number(type);
        if (mStartWindow)
            mStartWindow->resetToIdle();
        return;
    case QuickQuestionFlow::Start::Started:
        break;
    }

    // mUploadWindow is left alone: if the old window still waits for its upload, the QPointer
    // turns null once that window is destroyed, and a late result does not touch the new one.
    if (mResultWindow) {
        // The closed window is deleted later; its destruction must not clear the new window.
        disconnect(mResultWindow, &QObject::destroyed, this, &TTestProcessor::onResultWindowDestroyed);
        mResultWindow->closeAll();
        mResultWindow = nullptr;
    }

    TResultWindow *window = createResultWindow(type);
    adoptResultWindow(window);
    placeUnderStartWindow(window);
    window->show();
    window->setStudentCount(mServices.studentData.students.size());
}

void TTestProcessor::onTestStop()
{
    const bool sent = mFlow.stop();
    showCollectedAnswers();
    // Without an end command that went out no finish report comes: the start button is free now.
    if (!sent && mStartWindow)
        mStartWindow->resetToIdle();
}

void TTestProcessor::showCollectedAnswers()
{
    if (mResultWindow) {
        // Answers go in before the view is switched, so the charts are already drawn when the
        // panel appears. The list is replaced, not added to, should stop and the flow's ended
        // signal both lead here.
        mResultWindow->setAnswers(mFlow.answers());
        mResultWindow->showResultView();
        return;
    }
    // The teacher closed the window while the question ran: a fresh one shows the answers.
    TResultWindow *window = createResultWindow(mFlow.type());
    if (!window)
        return;
    // The class size is not set, since only the collecting view shows it and showResultView()
    // hides that view.
    adoptResultWindow(window);
    window->setAnswers(mFlow.answers());
    window->showResultView();
    placeUnderStartWindow(window);
    window->show();
}

// ---- Upload, team points and the badge --------------------------------------------------------------

void TTestProcessor::uploadAnswer(QString rightAnswer)
{
    if (mFlow.answers().isEmpty())
        return;
    // Remembered apart from mResultWindow: the reply may come after a new question has put another
    // window there, and it belongs to the one that asked.
    mUploadWindow = mResultWindow;
    // The window hides its button once this returns: a failure met meanwhile (no login, or a
    // result that came while the badge question was open) offers it again only after that.
    QPointer<TTestProcessor> self(this);
    mInUpload = true;
    mReofferWanted = false;
    uploadAndReward(rightAnswer);
    // A message box inside the call may have let this object be destroyed; no member may be
    // touched then.
    if (!self)
        return;
    mInUpload = false;
    if (mReofferWanted && mUploadWindow) {
        QPointer<TResultWindow> window = mUploadWindow;
        // Without a login, for example, reofferUpload() has only set mReofferWanted; control now
        // returns to the window, which hides its button and sets mUploaded. The zero timer fires
        // after that and clears the flag again. The lambda holds its own pointer and does not use
        // this object, so it still works if the processor is gone.
        QTimer::singleShot(0, window, [window] {
            if (window)
                window->reofferUpload();
        });
    }
}

void TTestProcessor::uploadAndReward(const QString &rightAnswer)
{
    QPointer<TTestProcessor> self(this);
    switch (mFlow.upload(rightAnswer)) {
    case QuickQuestionFlow::Upload::Sent:
        break;
    case QuickQuestionFlow::Upload::AlreadyTaken:
        if (mUploadWindow)
            mUploadWindow->markUploaded();
        return;
    case QuickQuestionFlow::Upload::WaitsForLogin:
        AutoTimeoutMessageBox::warning(mStartWindow, QStringLiteral("警告"),
                                       QStringLiteral("登录已失效，请重新登录"), QMessageBox::Ok);
        if (!self)
            return;
        // Kept in line: the badge is offered when it goes up after the next login.
        reofferUpload();
        break;
    }
}

void TTestProcessor::onUploaded(const QList<int> &rewardable)
{
    if (mUploadWindow)
        mUploadWindow->markUploaded();
    // Not from inside the line's signal: the question's event loop would hold the line's next
    // upload until the teacher answers.
    if (!rewardable.isEmpty())
        QTimer::singleShot(0, this, [this, rewardable] { offerBadge(rewardable); });
}

void TTestProcessor::onSessionInvalid()
{
    // The platform's -2 ends the session and brings no award result.
    mAward.drop();
}

void TTestProcessor::reofferUpload()
{
    // Several failures during one uploadAnswer() end in a single offer. Outside of it the window
    // has finished its click handling, so the button can come back at once.
    if (mInUpload)
        mReofferWanted = true;
    else if (mUploadWindow)
        mUploadWindow->reofferUpload();
}

void TTestProcessor::offerBadge(const QList<int> &students)
{
    // The session may end while the teacher decides: the windows and this processor go with it.
    const int answer = ModalQuestion::ask(mStartWindow, QMessageBox::Information, QStringLiteral("提示"),
                                          QStringLiteral("是否给答题正确学生颁发小红花"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No, {this});
    // This check stands before the next use of a member: only a Yes goes on to use the object
    // after the question.
    if (answer != QMessageBox::Yes)
        return;
    AwardFlow::Award award = mFlow.rewardFor(students);
    QStringList names;
    for (const int sid : students)
        names << mServices.studentData.nameBySid(sid);
    award.sentence = AwardFlow::briefSentence(mServices.settings, award.reason, names, 1);
    mAward.send(award);
}

void TTestProcessor::onAwardResult(AwardFlow::Outcome outcome, int code, const QString &msg,
                                   const QString &sentence)
{
    if (outcome == AwardFlow::Failure)
        qWarning().noquote() << QStringLiteral("TTestProcessor: award failed ") + QString::number(code) +
                                    QLatin1Char(' ') + msg;
    mAward.show(outcome, msg, sentence);
}

// ---- Team-score panel ---------------------------------------------------------------------------

void TTestProcessor::onGetTeamCompeteResult(int code, QString, int request)
{
    // Another window's points (another class, lesson or day) are not the ones this one asked for.
    if (mTeamPointsRequest == 0 || request != mTeamPointsRequest)
        return;
    // Cleared before the code is looked at, so a failed reply also ends the wait. While 7 is
    // awaited, a reply numbered 6 is dropped; reply 7 is taken, and a second 7 then finds 0 here
    // and is dropped.
    mTeamPointsRequest = 0;
    if (code == 0)
        showGroupWindow();
}

void TTestProcessor::showGroupWindow()
{
    ClassDataApi *classDataApi = mServices.platform.classes();
    const QList<Team> current = classDataApi->current_team_data();
    if (current.isEmpty())
        return;
    // Comes after the check for an empty team list, so a call without teams leaves the earlier
    // entries untouched.
    deleteTeams();
    const QList<TeamCompeteResult> points = classDataApi->team_compete_results();
    if (!points.isEmpty()) {
        // Only teams that are also in the current list are taken over. With current ids 1 and 2
        // and points for 2 and 5, the panel gets just team 2, under the name that came with the
        // points.
        for (const TeamBonus &bonus : points.first().teams) {
            const bool known = std::any_of(current.cbegin(), current.cend(),
                                           [&bonus](const Team &team) { return team.id == bonus.id; });
            if (!known)
                continue;
            auto *info = new TeamInfo;
            info->teamName = bonus.name;
            info->teamId = bonus.id;
            info->totalScore = bonus.bonusPoint;
            qInfo().noquote().nospace()
                << " info.totalScore" << info->totalScore << ' ' << info->teamId << ' ' << info->teamName;
            mTeams.append(info);
        }
    } else {
        // With no results at all, the current teams are listed, their scores left at what TeamInfo
        // starts with.
        for (const Team &team : current) {
            auto *info = new TeamInfo;
            info->teamName = team.name;
            info->teamId = team.id;
            mTeams.append(info);
        }
    }
    mServices.teamScores.setData(mTeams);
    mServices.teamScores.expand();
}

void TTestProcessor::deleteTeams()
{
    // mTeams owns the objects. qDeleteAll() leaves the pointers in the list, so clear() must
    // follow: onTestDestroyed() and the destructor both come through here, and the second pass has
    // to find the list empty.
    qDeleteAll(mTeams);
    mTeams.clear();
}
