/*
 * Runs a vote by joining a StationRound, which handles the station's round and cards, to a
 * VoteTally, which keeps the votes.
 */
#include "activities/voteflow.h"

#include "foundation/studentdata.h"
#include "station/r2208comunicator.h"

VoteFlow::VoteFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent)
    : QObject(parent), mRoster(roster), mRound(station, roster)
{
    connect(&station, &R2208Comunicator::decision_one, this,
            [this](const QString &card, const QString &vote, int) { onDecision(card, vote); });
}

StationRound::Start VoteFlow::start()
{
    const StationRound::Start started = mRound.start(&R2208Comunicator::startJudge);
    // A refused start keeps the previous vote's tally.
    if (started == StationRound::Start::Started)
        mTally.clear();
    return started;
}

VoteTally::Result VoteFlow::end()
{
    mRound.end();
    return mTally.result(mRoster.students.size());
}

void VoteFlow::onDecision(const QString &card, const QString &vote)
{
    if (!mRound.owns())
        return;
    // A negative id means the card belongs to no student, so its vote is dropped.
    const int sid = mRound.studentOf(card);
    if (sid < 0)
        return;
    mTally.record(sid, vote);
    Q_EMIT count_changed(mTally.count());
}
