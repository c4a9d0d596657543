/*
 * Keeps a due moment by the given clock and a single-shot QTimer that sleeps towards it; wake()
 * either sleeps again or starts the next period and emits timeout().
 */
#include "foundation/walltimer.h"

#include <algorithm>

WallTimer::WallTimer(Clock clock, QObject *parent) : QObject(parent), mClock(std::move(clock))
{
    mSleep.setSingleShot(true);
    connect(&mSleep, &QTimer::timeout, this, &WallTimer::wake);
}

void WallTimer::setCheckInterval(int ms)
{
    mCheckMs = ms;
    if (isActive())
        arm();
}

void WallTimer::start(int ms)
{
    mInterval = ms;
    start();
}

void WallTimer::start()
{
    mDue = mClock().addMSecs(mInterval);
    arm();
}

void WallTimer::stop()
{
    mDue = QDateTime();
    mSleep.stop();
}

void WallTimer::arm()
{
    const qint64 left = mClock().msecsTo(mDue);
    mSleep.start(int(std::clamp<qint64>(left, 0, std::max(1, mCheckMs))));
}

void WallTimer::wake()
{
    if (!mDue.isValid())
        return;
    const QDateTime now = mClock();
    if (now < mDue) {
        arm();
        return;
    }
    // The next period is set before the signal, so a slot that calls stop() or start() has the
    // last word.
    mDue = now.addMSecs(mInterval);
    arm();
    Q_EMIT timeout();
}
