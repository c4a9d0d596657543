/*
 * Turns card presses into points: presses form an ordered list, the end of a contest pays out by
 * that order, and judgements, praise and criticism then correct the records. A record holds the
 * points of its latest contest or correction, those still to be uploaded and the day's total.
 * setTeams has to come before rebuildRecords, and startContest before a contest's presses.
 * mChanged links scoring to uploading: takeUpload hands out nothing unless it is set.
 */
#include "activities/groupcompetescoring.h"

#include "cloud/teamcompeteresult.h"
#include "cloud/teaminfo.h"

#include <QtGlobal>

GroupCompeteScoring::~GroupCompeteScoring()
{
    qDeleteAll(mRecords);
}

QString GroupCompeteScoring::clockText(int seconds)
{
    // 3725 seconds give "62 : 05".
    return QString::asprintf("%02d : %02d", seconds / 60, seconds % 60);
}

// Pointers obtained earlier from records() or recordOfTeam() are dead after this call, because the
// old records are deleted. Bonuses are matched to teams by id, so the two lists may be in
// different orders.
void GroupCompeteScoring::rebuildRecords(const QList<TeamCompeteResult> &results)
{
    qDeleteAll(mRecords);
    mRecords.clear();
    for (const Team &team : qAsConst(mTeams)) {
        auto *record = new TeamInfo;
        record->teamName = team.name;
        record->teamId = team.id;
        if (!results.isEmpty()) {
            for (const TeamBonus &bonus : results.first().teams) {
                if (bonus.id == team.id) {
                    record->totalScore = bonus.bonusPoint;
                    break;
                }
            }
        }
        mRecords.append(record);
    }
}

TeamInfo *GroupCompeteScoring::recordOfTeam(int teamIndex) const
{
    if (teamIndex < 0 || teamIndex >= mTeams.size())
        return nullptr;
    const int id = mTeams.at(teamIndex).id;
    for (TeamInfo *record : mRecords) {
        if (record->teamId == id)
            return record;
    }
    return nullptr;
}

int GroupCompeteScoring::teamIndexOfStudent(int sid) const
{
    for (int i = 0; i < mTeams.size(); ++i) {
        for (const TeamMember &member : mTeams.at(i).members) {
            if (member.sid == sid)
                return i;
        }
    }
    return -1;
}

void GroupCompeteScoring::startContest(Kind kind)
{
    mAnswerOrder.clear();
    mLastKind = kind;
    if (kind == Task)
        mTaskFirstPressers.clear();
}

int GroupCompeteScoring::recordPress(int teamIndex, int sid, int time, Kind running)
{
    if (teamIndex < 0 || teamIndex >= mTeams.size())
        return -1;
    // Taking the old entry out keeps one entry per team, and a team that presses again falls
    // behind the others: presses A, B, A leave the order B, A.
    const int teamId = mTeams.at(teamIndex).id;
    int earlier = -1;
    for (int i = 0; i < mAnswerOrder.size(); ++i) {
        if (mAnswerOrder.at(i).teamId == teamId) {
            earlier = mAnswerOrder.takeAt(i).time;
            break;
        }
    }
    mAnswerOrder.append({teamId, time});
    // A repeated press moves the team in the order but does not replace its first presser.
    if (running == Task && !mTaskFirstPressers.contains(teamIndex))
        mTaskFirstPressers.insert(teamIndex, sid);
    return earlier;
}

// Clears only what belongs to the last contest; pending points and the day's total stay.
void GroupCompeteScoring::clearContestPoints()
{
    for (TeamInfo *record : qAsConst(mRecords)) {
        record->currentScore = 0;
        record->judged = false;
    }
}

void GroupCompeteScoring::gain(TeamInfo *record, int points)
{
    record->currentScore = points;
    record->competeScore += points;
    record->totalScore += points;
    mChanged = true;
}

bool GroupCompeteScoring::endTask()
{
    clearContestPoints();
    if (mAnswerOrder.isEmpty())
        return false;
    // With 4 records the finishers get 4, 3, 2 and 1 points; teams that did not press stay at the
    // 0 just set.
    const int n = mRecords.size();
    for (int k = 0; k < mAnswerOrder.size(); ++k) {
        for (TeamInfo *record : qAsConst(mRecords)) {
            if (record->teamId == mAnswerOrder.at(k).teamId)
                gain(record, taskAwardFor(n, k));
        }
    }
    // The teams pressed, so the panel takes the contest even where no record matched.
    return true;
}

bool GroupCompeteScoring::endBuzzer()
{
    clearContestPoints();
    if (mAnswerOrder.isEmpty())
        return false;
    // Only the front of the order wins: with 6 records it gains (6 + 1) / 2 = 3 points.
    for (TeamInfo *record : qAsConst(mRecords)) {
        if (record->teamId == mAnswerOrder.first().teamId) {
            gain(record, buzzerAwardFor(mRecords.size()));
            break;
        }
    }
    return true;
}

bool GroupCompeteScoring::judgementOffered(int teamIndex, bool running) const
{
    const TeamInfo *record = recordOfTeam(teamIndex);
    return record && record->currentScore != 0 && !running && !record->judged;
}

bool GroupCompeteScoring::judgeRight(int teamIndex)
{
    TeamInfo *record = recordOfTeam(teamIndex);
    if (!record)
        return false;
    record->judged = true;
    if (mLastKind == NoContest) {
        mChanged = true;
        return false;
    }
    // A task's points were already paid at its end, so a right answer only closes the judgement.
    if (mLastKind == Task)
        return false;
    // A buzzer answer judged right earns its points once more.
    record->totalScore += record->currentScore;
    record->competeScore += record->currentScore;
    mChanged = true;
    return true;
}

bool GroupCompeteScoring::judgeWrong(int teamIndex)
{
    TeamInfo *record = recordOfTeam(teamIndex);
    if (!record)
        return false;
    record->judged = true;
    mChanged = true;
    if (mLastKind == NoContest)
        return false;
    const int c = record->currentScore;
    const int p = record->competeScore;
    // A wrong buzzer answer turns its win into a loss of the same size; a task's points are only
    // taken back. Either way the team never owes more than it has pending.
    const int loss = mLastKind == Buzzer ? 2 * c : c;
    // Buzzer win c = 2: with p = 5 pending the loss is 4, leaving 1. With p = 2 only those 2 can
    // go, so pending becomes 0 and the contest score shows -2.
    if (p - loss < 0) {
        record->currentScore = -p;
        record->competeScore = 0;
        record->totalScore -= p;
    } else {
        record->currentScore = -loss;
        record->totalScore -= loss;
        record->competeScore -= loss;
    }
    return true;
}

bool GroupCompeteScoring::praise(int teamIndex)
{
    TeamInfo *record = recordOfTeam(teamIndex);
    if (!record)
        return false;
    gain(record, stepFor(mTeams.size()));
    return true;
}

bool GroupCompeteScoring::criticise(int teamIndex)
{
    TeamInfo *record = recordOfTeam(teamIndex);
    if (!record)
        return false;
    const int a = stepFor(mTeams.size());
    // A team with fewer pending points than the step loses nothing: with 6 teams the step is 2,
    // and a single pending point stays.
    if (record->competeScore - a >= 0) {
        record->currentScore = -a;
        record->totalScore -= a;
        record->competeScore -= a;
    }
    mChanged = true;
    return true;
}

bool GroupCompeteScoring::takeUpload(Carried *carried)
{
    if (!mChanged)
        return false;
    // Cleared when sending, not when the reply comes, so a gain made in between sets it again and
    // goes with the next upload. The caller's map is written only when true is returned.
    mChanged = false;
    carried->clear();
    for (const TeamInfo *record : qAsConst(mRecords))
        carried->insert(record->teamId, record->competeScore);
    return true;
}

void GroupCompeteScoring::uploadSucceeded(const Carried &carried)
{
    for (TeamInfo *record : qAsConst(mRecords)) {
        const auto it = carried.constFind(record->teamId);
        // Sent 5 and now 7 leaves 2. A judgement may have lowered the pending points meanwhile, so
        // sent 5 and now 3 stops at 0.
        if (it != carried.constEnd())
            record->competeScore = qMax(0, record->competeScore - it.value());
    }
}
