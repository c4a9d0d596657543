#pragma once

#include "activities/teamanswertime.h"
#include "cloud/team.h"

#include <QList>
#include <QMap>
#include <QString>

struct TeamCompeteResult;
struct TeamInfo;

// The points of the group competition, without a screen: one score record per team in the
// platform's team order, the order in which teams pressed their cards, and what each contest end,
// judgement, praise and criticise do to the records. A record's competeScore holds the points not
// yet taken by the platform; an upload carries a snapshot of them, and only a successful upload
// takes what it carried off the records, so no point is lost to a failed one.
class GroupCompeteScoring
{
public:
    // Kinds of contest: none yet, a task (ranked by finishing order), a buzzer (first press wins).
    enum Kind { NoContest = 0, Task = 1, Buzzer = 2 };

    // The points one upload carried: team id -> competeScore when it was sent.
    using Carried = QMap<int, int>;

    GroupCompeteScoring() = default;
    ~GroupCompeteScoring();
    GroupCompeteScoring(const GroupCompeteScoring &) = delete;
    GroupCompeteScoring &operator=(const GroupCompeteScoring &) = delete;

    // Step of praise and criticise: 1 for 1 to 4 teams, 2 for 5 to 8, and so on.
    static int stepFor(int teamCount) { return (teamCount + 3) / 4; }
    // Points of a buzzer win: 1 for one or two teams, 2 for three or four, ...
    static int buzzerAwardFor(int recordCount) { return (recordCount + 1) / 2; }
    // Points of the task contest's k-th finisher (from 0).
    static int taskAwardFor(int recordCount, int position) { return recordCount - position; }
    // The contest clock: minutes are not wrapped at 60.
    static QString clockText(int seconds);

    void setTeams(const QList<Team> &teams) { mTeams = teams; }
    const QList<Team> &teams() const { return mTeams; }
    // The records anew, one per team, each starting at the team's points of the day: those of the
    // first result, 0 where it has none.
    void rebuildRecords(const QList<TeamCompeteResult> &results);
    const QList<TeamInfo *> &records() const { return mRecords; }
    // The record of the team at that index, null when there is none (no records yet).
    TeamInfo *recordOfTeam(int teamIndex) const;
    // Index of the first team with that member, -1 when none.
    int teamIndexOfStudent(int sid) const;

    // A contest of the kind begins: the order of presses starts empty.
    void startContest(Kind kind);
    // A member of team `teamIndex` pressed. Any earlier press of that team leaves the order, the new
    // one goes to its end; returns the earlier press's time, -1 when the team had none. In a task
    // contest the team's first presser is kept for the member window.
    int recordPress(int teamIndex, int sid, int time, Kind running);
    const QList<TeamAnswerTime> &answerOrder() const { return mAnswerOrder; }
    // Team index -> the first member of that team who pressed in the task contest.
    const QMap<int, int> &taskFirstPressers() const { return mTaskFirstPressers; }

    // Contest ends: every record's contest points restart at 0 and its judgement is open again;
    // returns whether any team scored (the panel then takes the new points).
    bool endTask();
    bool endBuzzer();

    // Judgements of the team at the index. Each returns whether the panel must take the records.
    bool judgeRight(int teamIndex);
    bool judgeWrong(int teamIndex);
    bool praise(int teamIndex);
    bool criticise(int teamIndex);
    // Right and wrong are offered for a team whose last contest left points, outside a contest,
    // once.
    bool judgementOffered(int teamIndex, bool running) const;

    bool changed() const { return mChanged; }
    // The points to send, when anything changed since the last upload; the records count as
    // unchanged from now on. Empty when there is nothing to send.
    bool takeUpload(Carried *carried);
    // The platform took an upload: what it carried leaves the pending points (gains made since
    // stay).
    void uploadSucceeded(const Carried &carried);
    // The platform did not take it: the points stay and go with the next upload.
    void uploadFailed() { mChanged = true; }

private:
    void clearContestPoints();
    void gain(TeamInfo *record, int points);

    QList<Team> mTeams;
    QList<TeamInfo *> mRecords;
    QList<TeamAnswerTime> mAnswerOrder;
    QMap<int, int> mTaskFirstPressers;
    Kind mLastKind = NoContest;
    bool mChanged = false;
};
