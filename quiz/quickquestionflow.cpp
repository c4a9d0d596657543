#include "quiz/quickquestionflow.h"

#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "cloud/team.h"
#include "common/peertext.h"
#include "foundation/classcontext.h"
#include "foundation/logging.h"
#include "quiz/answerstatistics.h"
#include "quiz/studentanswerinfo.h"
#include "roster/awardflow.h"
#include "shell/teamscoreboard.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

namespace {

const QString kStartTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

QuickQuestionFlow::QuickQuestionFlow(R2208Comunicator &station, const StudentData &roster,
                                     ClassContext &classContext, PlatMgr &cloud, TeamScoreBoard &teamScores,
                                     ResultUploadLine &line, QObject *parent)
    : QObject(parent), mStation(station), mClassContext(classContext), mCloud(cloud), mTeamScores(teamScores),
      mLine(line), mRound(station, roster)
{
    connect(&station, &R2208Comunicator::answer_one, this, &QuickQuestionFlow::onAnswer);
    connect(&station, &R2208Comunicator::decision_one, this, &QuickQuestionFlow::onAnswer);
    connect(&station, &R2208Comunicator::qa_finish, this, &QuickQuestionFlow::onFinish);
    connect(&station, &R2208Comunicator::connect_state_changed, this, &QuickQuestionFlow::onConnectState);
    connect(&line, &ResultUploadLine::entry_result, this, &QuickQuestionFlow::onUploadResult);
}

QuickQuestionFlow::Start QuickQuestionFlow::start(int type, const QDateTime &startTime)
{
    if (type < 1 || type > 3)
        return Start::UnknownType;
    // The start frame goes out before anything changes: a frame that did not go out started no
    // question, and the last answers stay as they were.
    const int qid = mStation.currentQid();
    const StationRound::Frame frame = type == 1   ? &R2208Comunicator::startSingleChoice
                                      : type == 2 ? &R2208Comunicator::startMultipleChoice
                                                  : &R2208Comunicator::startJudge;
    switch (mRound.start(frame)) {
    case StationRound::Start::Connecting:
        return Start::Connecting;
    case StationRound::Start::Disconnected:
        return Start::Disconnected;
    case StationRound::Start::Started:
        break;
    }
    mQuestionId = qid;
    mStartTime = startTime;
    // The answers go up under the teacher and class the question started with, whoever is logged
    // in when they are sent.
    mTeacher = mCloud.loggedIn() ? mCloud.teacherUserId() : 0;
    mTeacherSid = mCloud.loggedIn() ? mCloud.teacherSid() : 0;
    mGroupId = mClassContext.groupId();
    // And in the lesson it was asked in: pressed after the bell, after a step of the clock or past
    // midnight, the answers still belong to this lesson.
    mLesson = mCloud.timetable()->current_lesson();
    mCourse = mCloud.timetable()->current_course();
    mType = type;
    mAnswers.clear();
    mPointsGiven = false;
    mUploadId = 0;
    mAwaitingFinish = false;
    // The right answerers of an earlier question whose answers never went up are not this one's.
    mRewardable.clear();
    return Start::Started;
}

QuickQuestionFlow::Intake QuickQuestionFlow::take(const QString &card, const QString &answer, int time)
{
    if (!mRound.isRunning())
        return Intake::NotRunning;
    if (!mRound.stillOurs()) {
        // This answer is the other question's, and so is every later one.
        mRound.stop();
        return Intake::AnotherQuestion;
    }
    const int student = mRound.studentOf(card);
    if (student == -1)
        return Intake::UnknownCard;
    for (int i = 0; i < mAnswers.size(); ++i) {
        if (mAnswers.at(i).sid == student) {
            mAnswers.removeAt(i);
            break;
        }
    }
    AnswerEntry entry;
    entry.sid = student;
    entry.sidText = card;
    entry.status = 0;
    entry.answerTime = time;
    entry.answer = mType == 2 ? AnswerStatistics::normalizedMultipleAnswer(answer) : answer;
    mAnswers.append(entry);
    return Intake::Taken;
}

bool QuickQuestionFlow::stop()
{
    if (!mRound.stillOurs())
        qInfo() << "QuickQuestionFlow: the station runs another question, no end command";
    // The finish report only follows an end command that went out; without one the next question
    // would wait for ever.
    mAwaitingFinish = mRound.end();
    return mAwaitingFinish;
}

bool QuickQuestionFlow::finish()
{
    const bool wasRunning = mRound.isRunning();
    mRound.stop();
    mAwaitingFinish = false;
    return wasRunning;
}

void QuickQuestionFlow::close()
{
    // Whether or not a question runs, the station stops collecting; but a question that another
    // feature started since is not this run's to end.
    if (!mRound.stillOurs())
        qInfo() << "QuickQuestionFlow: the station runs another question, no end command";
    mRound.end();
    mAwaitingFinish = false;
}

// ---- What the station reports -----------------------------------------------------------------

void QuickQuestionFlow::onAnswer(const QString &card, const QString &answer, int time)
{
    // One line for each card's answer is traffic: the result is logged when the question ends.
    if (Logging::wireOn())
        qInfo().noquote() << QStringLiteral("onAnswerOne: ") + peerText(card) + QStringLiteral(" answ: ") +
                                 peerText(answer) + QStringLiteral(" time: ") + QString::number(time);
    switch (take(card, answer, time)) {
    case Intake::NotRunning:
    case Intake::UnknownCard:
        return;
    case Intake::AnotherQuestion:
        // Another feature started a question of its own: this answer is that question's, and so
        // is every later one. Ours ends here as after the end press, without an end command.
        qInfo() << "QuickQuestionFlow: another question started, the intake stops";
        mAwaitingFinish = false;
        Q_EMIT ended();
        Q_EMIT ready();
        return;
    case Intake::Taken:
        Q_EMIT answers_changed(mAnswers.size());
        return;
    }
}

void QuickQuestionFlow::onFinish(int code, const QString &error)
{
    // A finish before the end press ends the question as that press would (the end command is
    // not needed): otherwise its answers would never be shown or uploaded.
    if (finish())
        Q_EMIT ended();
    Q_EMIT ready();
    if (code != 0)
        Q_EMIT failed(error);
}

void QuickQuestionFlow::onConnectState(int state)
{
    // The finish report of an end press cannot come over a lost link.
    if (mAwaitingFinish && (state == BaseDevice::Disconnected || state == BaseDevice::Failed)) {
        mAwaitingFinish = false;
        Q_EMIT ready();
    }
    if (state == BaseDevice::Disconnected)
        Q_EMIT station_lost();
}

// ---- Upload and reward ----------------------------------------------------------------------------

QuickQuestionFlow::Upload QuickQuestionFlow::upload(const QString &rightAnswer, QList<int> *rewardable)
{
    QList<int> named;
    if (!mPointsGiven) {
        mPointsGiven = true;
        mTeamScores.clearCurrentScores();
        // The loaded teams are the panel's class's: once the panel shows another class than the
        // question's, none of them is the answerers' (the platform counts the points either way).
        const bool sameClass = mClassContext.groupId() == mGroupId;
        if (!sameClass)
            qInfo() << "QuickQuestionFlow: the panel shows another class; no team points shown";
        const QList<Team> classTeams = sameClass ? mCloud.classes()->current_team_data() : QList<Team>();
        for (const AnswerEntry &entry : qAsConst(mAnswers)) {
            if (entry.answer != rightAnswer)
                continue;
            const int team = Team::idOfMember(classTeams, entry.sid);
            if (team >= 0)
                mTeamScores.addScore(team, 1);
            named.append(entry.sid);
        }
        mTeamScores.commitScores(QStringLiteral("manual"));
    }
    if (rewardable)
        *rewardable = named;
    // The first press names the right answerers; a retry keeps them.
    if (!named.isEmpty())
        mRewardable = named;

    const QByteArray json = StudentAnswerInfo::toJson(mStartTime, mAnswers, rightAnswer);
    if (Logging::wireOn())
        qInfo().noquote() << QString::fromUtf8(json);
    ResultUploadLine::Entry entry;
    const QList<ResultUploadLine::Entry> pending = mLine.pending();
    const auto queued = std::find_if(pending.cbegin(), pending.cend(),
                                     [this](const ResultUploadLine::Entry &e) { return e.id == mUploadId; });
    if (queued != pending.cend()) {
        entry = *queued;
    } else {
        entry.route = ResultUploadLine::QuickQuestion;
        entry.questionId = mQuestionId;
        entry.course = mCourse;
        entry.uploadTime = mStartTime.toString(kStartTimeFormat);
        entry.groupId = mGroupId;
        entry.teacher = mTeacher;
        entry.teacherSid = mTeacherSid;
        entry.lesson = mLesson;
    }
    const bool changed = entry.rightAnswer != rightAnswer;
    entry.answerInfo = QString::fromUtf8(json);
    entry.rightAnswer = rightAnswer;

    if (queued == pending.cend()) {
        if (mUploadId != 0) {
            qInfo() << "QuickQuestionFlow: the answers were uploaded already";
            return Upload::AlreadyTaken;
        }
        mUploadId = mLine.enqueue(entry);
    } else if (!changed || !mLine.replace(mUploadId, entry)) {
        // The same answers again, or the first try still under way (it decides): no second send.
        mLine.retry();
    }
    if (!mCloud.loggedIn() && mLine.contains(mUploadId)) {
        qWarning() << "QuickQuestionFlow: not logged in, the answers wait for the next login";
        return Upload::WaitsForLogin;
    }
    return Upload::Sent;
}

void QuickQuestionFlow::onUploadResult(qint64 id, int code, const QString &msg)
{
    if (id == 0 || id != mUploadId)
        return;
    if (code == 0) {
        // The badge is offered only for answers the platform holds, and once.
        const QList<int> students = canReward() ? mRewardable : QList<int>();
        mRewardable.clear();
        Q_EMIT uploaded(students);
        return;
    }
    // Without a teacher or a class at the question's start the answers were kept aside (the line
    // told the teacher): there is nothing to send again.
    if (code == ResultUploadLine::KeptAside)
        return;
    // The line showed the failure (a session that ended is the login window's to tell).
    qWarning().noquote() << QStringLiteral("QuickQuestionFlow: upload failed ") + QString::number(code) +
                                QLatin1Char(' ') + msg;
    Q_EMIT upload_failed();
}

void QuickQuestionFlow::chooseReward(const QList<Badge> &badges)
{
    mRewardBadge = Badge();
    mRewardReason = BadgeRes();
    for (const Badge &badge : badges) {
        for (const BadgeRes &res : badge.res) {
            if (res.questionEnable == 1) {
                mRewardBadge = badge;
                mRewardReason = res;
                return;
            }
        }
    }
}

AwardFlow::Award QuickQuestionFlow::rewardFor(const QList<int> &students) const
{
    QStringList sids;
    for (const int sid : students)
        sids << QString::number(sid);
    AwardFlow::Award award;
    award.studentIds = sids.join(QLatin1Char(','));
    award.badge = mRewardBadge;
    award.reason = mRewardReason;
    // The answers already counted for the teams.
    award.forTeams = false;
    // The badge rewards the question, and goes with its lesson and day.
    award.lesson = mLesson;
    award.day = mStartTime.date();
    return award;
}
