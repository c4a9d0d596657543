#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "quiz/answerentry.h"
#include "roster/awardflow.h"
#include "station/stationround.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class ClassContext;
class PlatMgr;
class R2208Comunicator;
class ResultUploadLine;
class StudentData;
class TeamScoreBoard;

// The quick question's run, without windows: starts a question at the station, hears the
// station's answers, keeps each student's latest one while it runs and ends it at the end press or
// the station's finish report; then, with the right answer the teacher picked, gives the right
// answerers' teams their points, sends the answers through the result upload line, hears the
// line's outcome of them and names the right answerers for the award of the badge. The station
// counts its questions with a rolling id; once another feature has started a question of its own,
// this one's answers stop and no end command goes out for it. TTestProcessor turns the teacher's
// presses into calls and shows what the flow signals in its windows.
class QuickQuestionFlow : public QObject
{
    Q_OBJECT
public:
    enum class Start { Started, Connecting, Disconnected, UnknownType };
    enum class Intake { Taken, NotRunning, AnotherQuestion, UnknownCard };
    enum class Upload {
        Sent,          // queued in the upload line (or sent again, changed if the right answer changed)
        AlreadyTaken,  // the platform took the answers meanwhile (sent again after a login)
        WaitsForLogin, // nobody is logged in: the answers wait in the line for the next login
    };

    // A question starts for the class in `classContext` and the teacher logged in to `cloud`; its
    // right answers score on `teamScores`, and its answers go up through `line`.
    QuickQuestionFlow(R2208Comunicator &station, const StudentData &roster, ClassContext &classContext,
                      PlatMgr &cloud, TeamScoreBoard &teamScores, ResultUploadLine &line,
                      QObject *parent = nullptr);

    // Sends the start frame of a question of `type` (1 single choice, 2 multiple choice, 3 true
    // or false). Only a frame that went out starts the question: then the last question's
    // answers are dropped and answers are taken.
    Start start(int type, const QDateTime &startTime);
    // One card's answer while the question runs, as the station reports it (the flow hears the
    // station's reports itself). A student's later answer replaces the earlier one; a multiple
    // answer is kept normalised.
    Intake take(const QString &card, const QString &answer, int time);
    // The end press: no more answers; true when the end command went out (only then does the
    // station report the finish, which the flow then waits for).
    bool stop();
    // The station's finish: no more answers; true when they were still taken. The flow hears the
    // station's finish report itself.
    bool finish();
    // The run is over (its window has gone): no more answers, and the station stops collecting
    // unless it runs another feature's question by now.
    void close();

    // ---- Once the teacher has picked the right answer ------------------------------------------

    // The first press of a question gives each right answerer's team a point (the team-score
    // panel) and names the right answerers (kept for the badge, and in `rewardable` when given:
    // empty on a later press); every press sends the answers with
    // `rightAnswer` through the line, stored before they are first sent, so that a failure, an
    // ended session or the end of the program loses none. A retry keeps the class, the lesson and
    // the teacher of the first try.
    Upload upload(const QString &rightAnswer, QList<int> *rewardable = nullptr);
    // The answers' handle in the upload line, 0 while they were not sent.
    qint64 uploadId() const { return mUploadId; }
    // The right answerers of the question's first upload, offered the badge once the platform has
    // taken the answers; empty once offered.
    const QList<int> &rewardable() const { return mRewardable; }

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
    // From an end command that went out until the station's finish report (or the link going
    // down): the next question waits for it.
    bool isAwaitingFinish() const { return mAwaitingFinish; }
    int type() const { return mType; }
    // The id that the start frame of the current or last question carried; 0 before any start.
    int questionId() const { return mQuestionId; }
    QDateTime startTime() const { return mStartTime; }
    // The timetable's lesson and course when the question started (-1 and "" outside lessons).
    int lesson() const { return mLesson; }
    QString course() const { return mCourse; }
    const QList<AnswerEntry> &answers() const { return mAnswers; }

Q_SIGNALS:
    // An answer was taken: `count` students have answered the question.
    void answers_changed(int count);
    // The question ended on this side while it ran, without the end press: the station finished
    // it, or another feature's question took the station over. No more answers come.
    void ended();
    // A new question may start: the station's finish came, the question ended without an end
    // command, or the link went down while the finish was awaited.
    void ready();
    // The station finished the question with an error.
    void failed(const QString &error);
    // The station's link went down.
    void station_lost();
    // The platform took the answers; `rewardable`: the right answerers to offer the badge to
    // (empty when there are none or the school's list has no badge for quick questions).
    void uploaded(const QList<int> &rewardable);
    // The platform did not take the answers (the line told the teacher why); they may be sent
    // again.
    void upload_failed();

private:
    void onAnswer(const QString &card, const QString &answer, int time);
    void onFinish(int code, const QString &error);
    void onConnectState(int state);
    void onUploadResult(qint64 id, int code, const QString &msg);

    R2208Comunicator &mStation;
    ClassContext &mClassContext;
    PlatMgr &mCloud;
    TeamScoreBoard &mTeamScores;
    ResultUploadLine &mLine;
    StationRound mRound;
    int mType = 0;
    int mQuestionId = 0;
    QDateTime mStartTime;
    int mLesson = -1;
    QString mCourse;
    QList<AnswerEntry> mAnswers;
    // The points of the current question's answers were given: a retried upload sends the answers
    // alone.
    bool mPointsGiven = false;
    qint64 mUploadId = 0;
    bool mAwaitingFinish = false;
    // The right answerers named by the first upload, until the platform has taken the answers.
    QList<int> mRewardable;
    // Stamped at the start: the teacher (platform user id and sid) and the class of the question.
    int mTeacher = 0;
    int mTeacherSid = 0;
    int mGroupId = 0;
    Badge mRewardBadge;
    BadgeRes mRewardReason;
};
