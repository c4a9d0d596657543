#include "station/stationround.h"

#include "common/peertext.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include "foundation/studentdata.h"

#include <QDebug>

StationRound::StationRound(R2208Comunicator &station, const StudentData &roster, Frame end)
    : mStation(station), mRoster(roster), mEnd(end), mRunning(station.runs())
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
    if (!mHeld)
        copyRoster();
    return Start::Started;
}

void StationRound::copyRoster()
{
    mCards.clear();
    // The first student holding a card has it, as the roster's own lookup says.
    for (const Student &s : mRoster.students) {
        for (const QString &mac : s.macs) {
            if (!mac.isEmpty() && !mCards.contains(mac))
                mCards.insert(mac, s.sid);
        }
    }
    mRosterSize = mRoster.students.size();
    mCopied = true;
}

void StationRound::holdRoster()
{
    copyRoster();
    mHeld = true;
}

int StationRound::rosterSize() const
{
    return mCopied ? mRosterSize : int(mRoster.students.size());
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
    CardIntake::Card taken;
    if (mCopied) {
        taken.address = CardIntake::address(card);
        taken.sid = mCards.value(taken.address, -1);
    } else {
        taken = CardIntake(mRoster).take(card);
    }
    if (taken.sid < 0)
        qWarning().noquote() << QStringLiteral("not found sid by ctrlId: ") + peerText(card);
    return taken;
}
