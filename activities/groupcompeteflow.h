#pragma once

#include "activities/groupcompetescoring.h"
#include "foundation/student.h"
#include "shell/featureservices.h"
#include "station/stationround.h"

#include <QList>
#include <QObject>
#include <QString>

class QTimer;

// The group competition without its window: it loads the class's teams and the day's team points
// from the platform, runs the task and buzzer contests as buzzer questions on the station with
// their clock, takes the cards' presses, keeps the team-score panel up to date and sends the
// points to the platform at every contest start and at the close. A close waits until the
// platform has taken the last points; a refused upload takes the close back, so that no point is
// lost. TGroupCompete shows it and asks it.
class GroupCompeteFlow : public QObject
{
    Q_OBJECT
public:
    explicit GroupCompeteFlow(const FeatureServices &services, QObject *parent = nullptr);
    ~GroupCompeteFlow() override;

    // Asks the platform for the class's teams, then for their points of the day.
    void load();
    // The contest clock ticks every 1000 ms; tests may make it faster.
    void setClockInterval(int ms);

    // A contest of the kind: the station's buzzer question, the clock from 0 and the points so far
    // to the platform. Nothing changes unless it is Started.
    StationRound::Start start(GroupCompeteScoring::Kind kind);
    // Ends the running contest and scores it.
    void endContest();
    // One clock second.
    void tick();
    // A card pressed (a task contest's answer or a buzzer press).
    void press(const QString &card, int time);

    // Judgements of the team at that index.
    void judgeRight(int teamIndex);
    void judgeWrong(int teamIndex);
    void praise(int teamIndex);
    void criticise(int teamIndex);

    // The teacher closes: a running contest ends unscored and the points go up. False when a
    // close already waits.
    bool close();
    // Closed and nothing left for the platform to take.
    bool isDone() const;
    bool closing() const { return mClosing; }

    const GroupCompeteScoring &scoring() const { return mScoring; }
    bool running() const { return mRunning; }
    int taskStatus() const { return mKind; }
    int seconds() const { return mSeconds; }
    int totalSeconds() const { return mTotalSeconds; }

Q_SIGNALS:
    // The teams are known: one button each.
    void teams_loaded();
    // Something the teacher is told, in the competition's box.
    void warning(const QString &text);
    void clock_changed(int seconds);
    // A member of the team at that index pressed.
    void team_pressed(int teamIndex);
    // The contest ended (the buttons are idle again); after a task contest `firsts` are the first
    // pressers of the teams, after a buzzer win the winner.
    void contest_ended(GroupCompeteScoring::Kind kind, const QList<Student> &firsts);
    // The platform refused the points of a close: the window is back.
    void close_taken_back();
    // The close is complete: the window may go.
    void done();

private:
    // Why an upload was sent.
    enum UploadReason { UploadOnClose = 1, UploadOnStart = 2 };
    struct PendingUpload
    {
        int reason = 0;
        GroupCompeteScoring::Carried carried;
    };

    void onTeamResult(int code, const QString &msg);
    void onTeamCompeteResult(int code, const QString &msg, int request);
    void onUploadResult(int code, const QString &msg);
    // The contest is over here and on the station; false when none ran.
    bool stop();
    void uploadScores(int reason);
    void updatePanel();
    // Puts the points that have not left on disk (or removes the file when none are left).
    void keepPoints();
    QString lesson() const;

    FeatureServices mServices;
    StationRound mRound;
    GroupCompeteScoring mScoring;
    QTimer *mClock;
    QString mGroupId;
    int mSeconds = 0;
    int mTotalSeconds = 0;
    bool mRunning = false;
    GroupCompeteScoring::Kind mKind = GroupCompeteScoring::NoContest;

    // The platform's replies carry no request id: a reply is this flow's own only while its
    // request waits (the first reply after it).
    bool mTeamRequestPending = false;
    // The number of the team points request the flow waits for (0: none).
    int mPointsRequest = 0;
    QList<PendingUpload> mUploads;
    bool mClosing = false;
    // The teacher of the session the competition opened in, whose points these are.
    int mTeacher = 0;
    // The lesson, course and day (yyyy-MM-dd) the competition began in.
    int mLesson = -1;
    QString mCourse;
    QString mDay;
    bool mToldNotKept = false;
};
