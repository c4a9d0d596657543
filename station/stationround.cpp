#include "station/stationround.h"

#include "station/basedevice.h"
#include "station/peertext.h"
#include "station/r2208comunicator.h"

#include <QDebug>

StationRound::StationRound(R2208Comunicator &station, const StudentData &roster, Frame end)
    : mStation(station), mRoster(roster), mEnd(end)
{
}

StationRound::~StationRound()
{
    if (mRunning)
        end();
}

StationRound::Start StationRound::start(Frame frame)
{
    const int state = mStation.connectState();
    if (state == BaseDevice::Connecting)
        return Start::Connecting;
    if (state != BaseDevice::Connected || !(mStation.*frame)())
        return Start::Disconnected;
    mQidAfterStart = mStation.currentQid();
    mRunning = true;
    return Start::Started;
}

bool StationRound::end()
{
    mRunning = false;
    if (!mEnd || !stillOurs())
        return false;
    return (mStation.*mEnd)();
}

bool StationRound::stillOurs() const
{
    return mQidAfterStart < 0 || mStation.currentQid() == mQidAfterStart;
}

CardIntake::Card StationRound::take(const QString &card) const
{
    const CardIntake::Card taken = CardIntake(mRoster).take(card);
    if (taken.sid < 0)
        qWarning().noquote() << QStringLiteral("not found sid by ctrlId: ") + peerText(card);
    return taken;
}
