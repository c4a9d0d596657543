#include "activities/voteflow.h"

#include "foundation/studentdata.h"
#include "station/peertext.h"
#include "station/r2208comunicator.h"

#include <QDebug>

VoteFlow::VoteFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent)
    : QObject(parent), mRoster(roster), mRound(station, &R2208Comunicator::startJudge)
{
    connect(&station, &R2208Comunicator::decision_one, this,
            [this](const QString &card, const QString &vote, int) { onDecision(card, vote); });
}

bool VoteFlow::start()
{
    if (!mRound.start())
        return false;
    mTally.clear();
    return true;
}

VoteTally::Result VoteFlow::end()
{
    mRound.end();
    return mTally.result(mRoster.students.size());
}

void VoteFlow::onDecision(const QString &card, const QString &vote)
{
    if (!mRound.isRunning())
        return;
    if (!mTally.record(card, vote, mRoster)) {
        qWarning().noquote() << QStringLiteral("not found sid by ctrlId: ") + peerText(card);
        return;
    }
    Q_EMIT count_changed(mTally.count());
}
