#include "quiz/quickquestionflow.h"

#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "cloud/team.h"
#include "foundation/classcontext.h"
#include "quiz/answerstatistics.h"
#include "quiz/studentanswerinfo.h"
#include "roster/awardflow.h"
#include "shell/teamscoreboard.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

namespace {

const QString kStartTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

QuickQuestionFlow::QuickQuestionFlow(R2208Comunicator &station, const StudentData &roster,
                                     ClassContext &classContext, PlatMgr &cloud, TeamScoreBoard &teamScores)
    : mStation(station), mClassContext(classContext), mCloud(cloud), mTeamScores(teamScores),
      mRound(station, roster)
{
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
    mType = type;
    mAnswers.clear();
    mPointsGiven = false;
    mUploadId = 0;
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
    return mRound.end();
}

bool QuickQuestionFlow::finish()
{
    const bool wasRunning = mRound.isRunning();
    mRound.stop();
    return wasRunning;
}

void QuickQuestionFlow::close()
{
    mRound.end();
}

// ---- Upload and reward ----------------------------------------------------------------------------

QuickQuestionFlow::Upload QuickQuestionFlow::upload(ResultUploadLine &line, PlatMgr &cloud,
                                                    const QString &rightAnswer, QList<int> *rewardable)
{
    rewardable->clear();
    if (!mPointsGiven) {
        mPointsGiven = true;
        mTeamScores.clearCurrentScores();
        // The loaded teams are the panel's class's: once the panel shows another class than the
        // question's, none of them is the answerers' (the platform counts the points either way).
        const bool sameClass = mClassContext.groupId() == mGroupId;
        if (!sameClass)
            qInfo() << "QuickQuestionFlow: the panel shows another class; no team points shown";
        const QList<Team> classTeams = sameClass ? cloud.classes()->current_team_data() : QList<Team>();
        for (const AnswerEntry &entry : qAsConst(mAnswers)) {
            if (entry.answer != rightAnswer)
                continue;
            const int team = Team::idOfMember(classTeams, entry.sid);
            if (team >= 0)
                mTeamScores.addScore(team, 1);
            rewardable->append(entry.sid);
        }
        mTeamScores.commitScores(QStringLiteral("manual"));
    }

    const QByteArray json = StudentAnswerInfo::toJson(mStartTime, mAnswers, rightAnswer);
    qInfo().noquote() << QString::fromUtf8(json);
    ResultUploadLine::Entry entry;
    const QList<ResultUploadLine::Entry> pending = line.pending();
    const auto queued = std::find_if(pending.cbegin(), pending.cend(),
                                     [this](const ResultUploadLine::Entry &e) { return e.id == mUploadId; });
    if (queued != pending.cend()) {
        entry = *queued;
    } else {
        entry.route = ResultUploadLine::QuickQuestion;
        entry.questionId = mQuestionId;
        entry.course = cloud.timetable()->current_course();
        entry.uploadTime = mStartTime.toString(kStartTimeFormat);
        entry.groupId = mGroupId;
        entry.teacher = mTeacher;
        entry.teacherSid = mTeacherSid;
        entry.lesson = cloud.timetable()->current_lesson();
    }
    const bool changed = entry.rightAnswer != rightAnswer;
    entry.answerInfo = QString::fromUtf8(json);
    entry.rightAnswer = rightAnswer;

    if (queued == pending.cend()) {
        if (mUploadId != 0) {
            qInfo() << "QuickQuestionFlow: the answers were uploaded already";
            return Upload::AlreadyTaken;
        }
        mUploadId = line.enqueue(entry);
    } else if (!changed || !line.replace(mUploadId, entry)) {
        // The same answers again, or the first try still under way (it decides): no second send.
        line.retry();
    }
    if (!cloud.loggedIn() && line.contains(mUploadId)) {
        qWarning() << "QuickQuestionFlow: not logged in, the answers wait for the next login";
        return Upload::WaitsForLogin;
    }
    return Upload::Sent;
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
    return award;
}
