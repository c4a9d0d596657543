#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "quiz/answerentry.h"
#include "roster/awardflow.h"
#include "station/stationround.h"

#include <QDateTime>
#include <QList>
#include <QString>

class ClassContext;
class PlatMgr;
class R2208Comunicator;
class ResultUploadLine;
class StudentData;
class TeamScoreBoard;

// The quick question's run, without windows: starts a question at the station, keeps each
// student's latest answer while it runs and ends it; then, with the right answer the teacher
// picked, gives the right answerers' teams their points, sends the answers through the result
// upload line and gives the award of the badge. The station counts its questions with a rolling id; once
// another feature has started a question of its own, this one's answers stop and no end command
// goes out for it. TTestProcessor shows the run in its windows and asks the teacher.
class QuickQuestionFlow
{
public:
    enum class Start { Started, Connecting, Disconnected, UnknownType };
    enum class Intake { Taken, NotRunning, AnotherQuestion, UnknownCard };
    enum class Upload {
        Sent,          // queued in the upload line (or sent again, changed if the right answer changed)
        AlreadyTaken,  // the platform took the answers meanwhile (sent again after a login)
        WaitsForLogin, // nobody is logged in: the answers wait in the line for the next login
    };

    // A question starts for the class in `classContext` and the teacher logged in to `cloud`; its
    // right answers score on `teamScores`.
    QuickQuestionFlow(R2208Comunicator &station, const StudentData &roster, ClassContext &classContext,
                      PlatMgr &cloud, TeamScoreBoard &teamScores);

    // Sends the start frame of a question of `type` (1 single choice, 2 multiple choice, 3 true
    // or false). Only a frame that went out starts the question: then the last question's
    // answers are dropped and answers are taken.
    Start start(int type, const QDateTime &startTime);
    // One card's answer while the question runs. A student's later answer replaces the earlier
    // one; a multiple answer is kept normalised.
    Intake take(const QString &card, const QString &answer, int time);
    // The end press: no more answers; true when the end command went out (only then does the
    // station report the finish).
    bool stop();
    // The station's finish report: no more answers; true when they were still taken.
    bool finish();
    // The run is over (its window has gone): no more answers, and the station stops collecting
    // unless it runs another feature's question by now.
    void close();

    // ---- Once the teacher has picked the right answer ------------------------------------------

    // The first press of a question gives each right answerer's team a point (the team-score
    // panel) and returns the right answerers in `rewardable`; every press sends the answers with
    // `rightAnswer` through the line, stored before they are first sent, so that a failure, an
    // ended session or the end of the program loses none. A retry keeps the class, the lesson and
    // the teacher of the first try.
    Upload upload(ResultUploadLine &line, PlatMgr &cloud, const QString &rightAnswer, QList<int> *rewardable);
    // The answers' handle in the upload line, 0 while they were not sent.
    qint64 uploadId() const { return mUploadId; }

    // The badge and reason of the school's list that quick questions award, the first reason
    // enabled for them; none (id 0) when the list has none.
    void chooseReward(const QList<Badge> &badges);
    const Badge &rewardBadge() const { return mRewardBadge; }
    const BadgeRes &rewardReason() const { return mRewardReason; }
    bool canReward() const { return mRewardBadge.id > 0; }
    // The award of the reward to the students, already counted for their teams by upload().
    AwardFlow::Award rewardFor(const QList<int> &students) const;

    // Whether the station's current question is still the one started here (true before any).
    bool questionStillOurs() const { return mRound.stillOurs(); }
    bool isRunning() const { return mRound.isRunning(); }
    int type() const { return mType; }
    // The id that the start frame of the current or last question carried; 0 before any start.
    int questionId() const { return mQuestionId; }
    QDateTime startTime() const { return mStartTime; }
    const QList<AnswerEntry> &answers() const { return mAnswers; }

private:
    R2208Comunicator &mStation;
    ClassContext &mClassContext;
    PlatMgr &mCloud;
    TeamScoreBoard &mTeamScores;
    StationRound mRound;
    int mType = 0;
    int mQuestionId = 0;
    QDateTime mStartTime;
    QList<AnswerEntry> mAnswers;
    // The points of the current question's answers were given: a retried upload sends the answers
    // alone.
    bool mPointsGiven = false;
    qint64 mUploadId = 0;
    // Stamped at the start: the teacher (platform user id and sid) and the class of the question.
    int mTeacher = 0;
    int mTeacherSid = 0;
    int mGroupId = 0;
    Badge mRewardBadge;
    BadgeRes mRewardReason;
};
