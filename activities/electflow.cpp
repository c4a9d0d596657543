/*
 * Joins a station round to a vote tally: an answer from the station is checked against the round,
 * traced from card to student, counted, and announced as new totals. Answers are counted only
 * while the round owns the station's question.
 */
#include "activities/electflow.h"

#include "common/peertext.h"
#include "foundation/logging.h"
#include "foundation/studentdata.h"
#include "station/r2208comunicator.h"

#include <QDebug>

ElectFlow::ElectFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent)
    : QObject(parent), mRound(station, roster)
{
    connect(&station, &R2208Comunicator::answer_one, this,
            [this](const QString &card, const QString &answer, int) { onAnswer(card, answer); });
}

StationRound::Start ElectFlow::start()
{
    const StationRound::Start started = mRound.start(&R2208Comunicator::startSingleChoice);
    // A refused start leaves the previous votes readable.
    if (started == StationRound::Start::Started)
        mTally.clearVotes();
    return started;
}

void ElectFlow::end()
{
    // Asked before the round is ended, as ending may change the reply; a failed end is logged only
    // if the round was still ours.
    const bool ours = mRound.stillOurs();
    if (!mRound.end() && ours)
        qWarning() << "election end not sent to the station";
}

void ElectFlow::onAnswer(const QString &card, const QString &answer)
{
    if (Logging::wireOn())
        qDebug().noquote() << QStringLiteral("onAnswerOne: ") + peerText(answer);
    if (!mRound.owns())
        return;
    const int sid = mRound.studentOf(card);
    if (sid < 0)
        return;
    const QList<ElectTally::Change> changes = mTally.answer(sid, answer);
    Q_EMIT voters_changed(mTally.voterCount());
    for (const ElectTally::Change &change : changes)
        Q_EMIT votes_changed(change.sid, change.votes);
}
