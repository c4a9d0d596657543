#include "activities/electflow.h"

#include "foundation/cardintake.h"
#include "foundation/studentdata.h"
#include "station/r2208comunicator.h"
#include "station/peertext.h"

#include <QDebug>

ElectFlow::ElectFlow(R2208Comunicator &station, const StudentData &roster, QObject *parent)
    : QObject(parent), mRoster(roster), mRound(station, &R2208Comunicator::startSingleChoice)
{
    connect(&station, &R2208Comunicator::answer_one, this,
            [this](const QString &card, const QString &answer, int) { onAnswer(card, answer); });
}

bool ElectFlow::start()
{
    if (!mRound.start())
        return false;
    mTally.clearVotes();
    return true;
}

void ElectFlow::end()
{
    if (!mRound.end())
        qWarning() << "election end not sent to the station";
}

void ElectFlow::onAnswer(const QString &card, const QString &answer)
{
    qDebug().noquote() << QStringLiteral("onAnswerOne: ") + peerText(answer);
    if (!mRound.isRunning())
        return;
    const int sid = CardIntake(mRoster).studentOf(card);
    if (sid < 0) {
        qWarning().noquote() << QStringLiteral("not found sid by ctrlId: ") + peerText(card);
        return;
    }
    const QList<ElectTally::Change> changes = mTally.answer(sid, answer);
    Q_EMIT voters_changed(mTally.voterCount());
    for (const ElectTally::Change &change : changes)
        Q_EMIT votes_changed(change.sid, change.votes);
}
