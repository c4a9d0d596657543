/*
 * Runs team contests as a buzzer question on the station and carries the points to the platform.
 * load() fixes the class, teacher, lesson and day and asks for the teams; a good reply leads to
 * the request for their points. A press goes from card to student to team and into the scoring,
 * and changed points go to the score board and to a copy on disk. Uploads wait in a queue for
 * their replies, matched by order, and after close() the flow is done only when the queue is empty
 * and no change is left over.
 */
#include "activities/groupcompeteflow.h"

#include "activities/teampointskeeper.h"
#include "activities/teampointsresender.h"
#include "cloud/resultuploadline.h"

#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/teaminfo.h"
#include "common/peertext.h"
#include "foundation/classcontext.h"
#include "foundation/studentdata.h"
#include "shell/teamscoreboard.h"
#include "station/r2208comunicator.h"

#include <QDate>
#include <QDebug>
#include <QTimer>

GroupCompeteFlow::GroupCompeteFlow(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services), mRound(services.station, services.studentData),
      mClock(new QTimer(this))
{
    mClock->setInterval(1000);
    connect(mClock, &QTimer::timeout, this, &GroupCompeteFlow::tick);

    ClassDataApi *classes = mServices.platform.classes();
    // Replies to other windows' requests arrive on these signals too, so each handler first checks
    // that this flow is waiting for one.
    connect(classes, &ClassDataApi::get_team_result, this, &GroupCompeteFlow::onTeamResult);
    connect(classes, &ClassDataApi::get_team_compete_result, this, &GroupCompeteFlow::onTeamCompeteResult);
    connect(classes, &ClassDataApi::upload_team_compete_scores_result, this,
            [this](int code, const QString &msg, int) { onUploadResult(code, msg); });
    R2208Comunicator *station = &mServices.station;
    // The chosen answer is ignored: whichever key was used, it counts as a press, just like a
    // buzzer signal.
    connect(station, &R2208Comunicator::answer_one, this,
            [this](const QString &card, const QString &, int time) { press(card, time); });
    connect(station, &R2208Comunicator::preempt_one, this, [this](const QString &card, int time) {
        qInfo().noquote() << "onPreemptOne: " << peerText(card);
        press(card, time);
    });
}

GroupCompeteFlow::~GroupCompeteFlow()
{
    if (!mUploads.isEmpty() || mScoring.changed())
        qWarning()
            << "TGroupCompete: gone with team points the platform has not taken; those not yet sent are "
               "kept for the next login";
    TeamPointsResender::hold(TeamPointsKeeper::pathOf(mTeacher, mGroupId), false);
}

void GroupCompeteFlow::setClockInterval(int ms)
{
    // tick() adds one per timeout whatever the interval, so at 100 ms the contest's seconds run
    // ten times as fast.
    mClock->setInterval(ms);
}

QString GroupCompeteFlow::lesson() const
{
    return QString::number(mLesson);
}

// ---- Teams and points ---------------------------------------------------------------------------

void GroupCompeteFlow::load()
{
    const ClassContext &context = mServices.classContext;
    // Must run before mGroupId and mTeacher are overwritten, because the path of the old hold is
    // made from them.
    TeamPointsResender::hold(TeamPointsKeeper::pathOf(mTeacher, mGroupId), false);
    mGroupId = context.classId;
    // The points go up under the teacher whose competition won them, as class results do.
    mTeacher = mServices.uploadLine.teacher();
    // And in the lesson and on the day it began: points won before the bell or midnight are not
    // the next lesson's.
    const LessonApi *timetable = mServices.platform.timetable();
    mLesson = timetable->current_lesson();
    mCourse = timetable->current_course();
    mDay = timetable->today().toString(QStringLiteral("yyyy-MM-dd"));
    TeamPointsKeeper::setAside(mTeacher, mGroupId);
    TeamPointsResender::hold(TeamPointsKeeper::pathOf(mTeacher, mGroupId), true);
    qInfo().noquote() << "TGroupCompete:mGroupId:" << mGroupId;
    // Set before the request goes out, so that even a reply delivered at once is recognised.
    mTeamRequestPending = true;
    mServices.platform.classes()->get_team(mGroupId, context.groupType());
}

void GroupCompeteFlow::onTeamResult(int code, const QString &msg)
{
    if (!mTeamRequestPending) {
        qInfo() << "TGroupCompete: a team list it did not ask for, ignored";
        return;
    }
    // Cleared before the code is looked at, so one request accepts one reply, good or bad.
    mTeamRequestPending = false;
    if (code != 0) {
        Q_EMIT warning(QStringLiteral("获取小组数据失败:") + msg);
        return;
    }
    mScoring.setTeams(mServices.platform.classes()->current_team_data());
    if (mScoring.teams().isEmpty()) {
        Q_EMIT warning(QStringLiteral("该班级暂时没有分组信息！"));
        return;
    }
    Q_EMIT teams_loaded();
    // The returned number picks out the reply to this request; 0 stands for no request waiting.
    mPointsRequest = mServices.platform.classes()->get_team_compete(
        mGroupId, ClassDataApi::teamTypeOf(mServices.classContext), lesson(), mDay);
}

void GroupCompeteFlow::onTeamCompeteResult(int code, const QString &msg, int request)
{
    if (mPointsRequest == 0 || request != mPointsRequest) {
        // Another window's request: taking it would rebuild the records and lose unsent points.
        qInfo() << "TGroupCompete: team points it did not ask for, ignored";
        return;
    }
    mPointsRequest = 0;
    if (code != 0) {
        Q_EMIT warning(QStringLiteral("获取小组积分失败:") + msg);
        return;
    }
    mScoring.rebuildRecords(mServices.platform.classes()->team_compete_results());
    // The board takes the rebuilt records as a whole here; later changes reach it through
    // updatePanel().
    mServices.teamScores.setData(mScoring.records());
    mServices.teamScores.expand();
}

void GroupCompeteFlow::updatePanel()
{
    // Called after the scoring reports a change, so that the board and the copy on disk move
    // together.
    mServices.teamScores.updateData(mScoring.records(), QStringLiteral("manual"));
    keepPoints();
}

void GroupCompeteFlow::keepPoints()
{
    // What has not left: the pending points less those of uploads on their way.
    QMap<int, int> onTheirWay;
    for (const PendingUpload &upload : qAsConst(mUploads)) {
        for (auto it = upload.carried.cbegin(); it != upload.carried.cend(); ++it)
            onTheirWay[it.key()] += it.value();
    }
    TeamPointsKeeper::Points points;
    points.teacher = mTeacher;
    points.classId = mGroupId;
    points.lesson = lesson();
    points.course = mCourse;
    points.day = mDay;
    points.totalTime = QString::number(mTotalSeconds);
    for (const TeamInfo *record : mScoring.records()) {
        // With 5 points pending, 3 in one queued upload and 1 in another, 5 - 4 = 1 is kept. A
        // negative rest is kept as well; only 0 is left out.
        const int left = record->competeScore - onTheirWay.value(record->teamId);
        if (left != 0)
            points.teams.append({record->teamId, left});
    }
    QString why;
    // keep() stands first in the condition, so it is tried on each call; the flag only limits the
    // warning to the first failure.
    if (!TeamPointsKeeper::keep(points, &why) && !mToldNotKept) {
        mToldNotKept = true;
        qWarning().noquote() << QStringLiteral("team points not kept on disk: ") + why;
        Q_EMIT warning(QStringLiteral("小组积分无法保存到本机（%1）：程序退出前未上传的积分将丢失").arg(why));
    }
}

// ---- Contests -----------------------------------------------------------------------------------

StationRound::Start GroupCompeteFlow::start(GroupCompeteScoring::Kind kind)
{
    // Both kinds run as a buzzer question on the station. A start that did not go out starts
    // nothing: no clock, no points, no upload.
    const StationRound::Start started = mRound.start(&R2208Comunicator::startPreempt);
    if (started != StationRound::Start::Started) {
        qWarning() << "TGroupCompete: the contest's start frame did not go out";
        return started;
    }
    mRunning = true;
    mKind = kind;
    mScoring.startContest(kind);
    mSeconds = 0;
    mClock->start();
    Q_EMIT clock_changed(0);
    qInfo() << "mTaskStatus:" << mKind;
    // Sends points changed since the last upload, such as judgements made between contests. With
    // nothing changed, no upload goes out.
    uploadScores(UploadOnStart);
    return started;
}

void GroupCompeteFlow::tick()
{
    ++mSeconds;
    Q_EMIT clock_changed(mSeconds);
}

bool GroupCompeteFlow::stop()
{
    // A false return tells endContest() and close() that no contest was running, so they neither
    // score nor announce an end.
    if (!mRunning)
        return false;
    mClock->stop();
    // Contests of 40 and 25 seconds make a total of 65, which goes up with the points and into the
    // copy on disk.
    mTotalSeconds += mSeconds;
    mRound.end();
    // Callers that still need the kind must copy it before calling stop(), as endContest(),
    // press() and close() do.
    mKind = GroupCompeteScoring::NoContest;
    mRunning = false;
    return true;
}

void GroupCompeteFlow::endContest()
{
    const GroupCompeteScoring::Kind kind = mKind;
    if (!stop())
        return;
    QList<Student> firsts;
    if (kind == GroupCompeteScoring::Task) {
        if (mScoring.endTask())
            updatePanel();
        const QMap<int, int> &pressers = mScoring.taskFirstPressers();
        for (auto it = pressers.cbegin(); it != pressers.cend(); ++it) {
            Student student;
            // A student the roster cannot find is left out of the announced list; the scoring
            // above does not depend on this lookup.
            if (mServices.studentData.findBySid(it.value(), student))
                firsts.append(student);
        }
    } else if (mScoring.endBuzzer()) {
        updatePanel();
    }
    Q_EMIT contest_ended(kind, firsts);
}

void GroupCompeteFlow::press(const QString &card, int time)
{
    // Once another feature's question runs on the station, the presses are that feature's.
    if (!mRound.stillOurs())
        return;
    const int student = mRound.studentOf(card);
    // Only ids from 1 up are taken, and below only students who belong to a team; other presses
    // end before team_pressed is sent.
    if (student < 1)
        return;
    const int team = mScoring.teamIndexOfStudent(student);
    if (team < 0)
        return;
    Q_EMIT team_pressed(team);
    const GroupCompeteScoring::Kind running = mKind;
    const int earlier = mScoring.recordPress(team, student, time, running);
    if (earlier >= 0)
        qInfo() << "has same groupid,last time :" << earlier;

    if (running == GroupCompeteScoring::Buzzer) {
        // The first press wins and ends the contest.
        QList<Student> winner;
        Student s;
        if (mServices.studentData.findBySid(student, s))
            winner.append(s);
        // Stopped before the scoring and the signal: with mKind reset, a press that comes in
        // during those calls is no longer a buzzer press, so the contest keeps one winner.
        stop();
        if (mScoring.endBuzzer())
            updatePanel();
        Q_EMIT contest_ended(running, winner);
    } else if (running == GroupCompeteScoring::Task) {
        qInfo() << "mGroupTaskStudentIdMap count: " << mScoring.taskFirstPressers().size();
    }
}

// ---- Judgements ---------------------------------------------------------------------------------

void GroupCompeteFlow::judgeWrong(int teamIndex)
{
    qInfo() << "handleSignalWrong" << teamIndex;
    // As in the three judgements below, the scoring decides whether anything changed; on false the
    // board and the disk are left as they are.
    if (mScoring.judgeWrong(teamIndex))
        updatePanel();
}

void GroupCompeteFlow::judgeRight(int teamIndex)
{
    qInfo() << "handleSignalRight" << teamIndex;
    if (mScoring.judgeRight(teamIndex))
        updatePanel();
}

void GroupCompeteFlow::criticise(int teamIndex)
{
    qInfo() << "handleSignalDiss" << teamIndex;
    if (mScoring.criticise(teamIndex))
        updatePanel();
}

void GroupCompeteFlow::praise(int teamIndex)
{
    qInfo() << "handleSignalPraise" << teamIndex;
    if (mScoring.praise(teamIndex))
        updatePanel();
}

// ---- Uploads and closing ------------------------------------------------------------------------

void GroupCompeteFlow::uploadScores(int reason)
{
    PendingUpload upload;
    // The carried points are remembered with the upload, so its reply can settle just those and
    // not points won in the meantime.
    if (!mScoring.takeUpload(&upload.carried)) {
        qInfo() << "mTeamInfoChanged false";
        return;
    }
    upload.reason = reason;
    // Must be queued before keepPoints(), which subtracts the queued uploads from what it writes,
    // and before the send, so that the reply finds its entry.
    mUploads.append(upload);
    // Off the disk before they leave: points whose send may reach the platform are never sent again.
    keepPoints();
    mServices.platform.classes()->upload_team_compete_scores(
        mGroupId, lesson(), mCourse, mDay, QString::number(mTotalSeconds), mScoring.records());
}

void GroupCompeteFlow::onUploadResult(int code, const QString &msg)
{
    if (mUploads.isEmpty()) {
        qInfo() << "TGroupCompete: an upload result it did not ask for, ignored";
        return;
    }
    // Replies come in the order the uploads went out.
    const PendingUpload upload = mUploads.takeFirst();
    if (code != 0 && mServices.platform.outcomeUncertain()) {
        // The platform may have added the points already (its answer lost on the way); sent
        // again, they would count twice. They are not sent again: the teacher checks them.
        qWarning() << "TGroupCompete: team points upload of unknown outcome, not sent again:" << code << msg;
        // Settled like a success, so that the next upload leaves these points out.
        mScoring.uploadSucceeded(upload.carried);
        keepPoints();
        Q_EMIT warning(TeamPointsKeeper::uncertainUploadText(msg));
        // An unknown outcome does not hold up closing.
        if (isDone())
            Q_EMIT done();
        return;
    }
    if (code != 0) {
        // The points stay pending and count as changed: the next upload sends them again.
        mScoring.uploadFailed();
        // The failed upload has already left the queue, so its points are no longer subtracted and
        // go back to the disk.
        keepPoints();
        if (mClosing) {
            // Taking the close back lets close() be called again; while mClosing is set it returns
            // false at once. Its new upload then carries the failed points too.
            mClosing = false;
            Q_EMIT close_taken_back();
        }
        Q_EMIT warning(QStringLiteral("上传小组积分失败:") + msg);
        return;
    }
    qInfo() << "onUploadTeamCompeteScoresResult: " << code << "reason" << upload.reason;
    mScoring.uploadSucceeded(upload.carried);
    keepPoints();
    if (isDone())
        Q_EMIT done();
}

bool GroupCompeteFlow::close()
{
    if (mClosing)
        return false;
    // The contest ends unscored.
    const GroupCompeteScoring::Kind kind = mKind;
    if (stop())
        Q_EMIT contest_ended(kind, {});
    // If nothing has changed and no upload is on its way, no reply will follow, and done is not
    // sent from here. After a true return the caller must therefore ask isDone() itself.
    uploadScores(UploadOnClose);
    mClosing = true;
    return true;
}

bool GroupCompeteFlow::isDone() const
{
    // An empty queue alone is not enough: changed points that no upload has taken yet also keep
    // the flow from being done.
    return mClosing && mUploads.isEmpty() && !mScoring.changed();
}
