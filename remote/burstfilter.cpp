#include "remote/burstfilter.h"

#include <QMutexLocker>

bool BurstFilter::pass(const QString &notice)
{
    QMutexLocker lock(&mLock);
    if (mLastPassed.isValid() && notice == mLast && mLastPassed.elapsed() < mWindowMs)
        return false;
    mLast = notice;
    mLastPassed.start();
    return true;
}
