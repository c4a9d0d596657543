/*
 * Shares out a byte budget: take() adds to mUsed under the lock, give() subtracts and wakes
 * waiters.
 */
#include "foundation/decodebudget.h"

#include "foundation/decodecost.h"

DecodeBudget::DecodeBudget(qint64 maxBytes) : mMaxBytes(maxBytes) {}

bool DecodeBudget::take(qint64 bytes, const std::function<bool()> &cancelled)
{
    QMutexLocker locked(&mLock);
    // With nothing in use, even a share above mMaxBytes passes.
    while (mUsed > 0 && DecodeCost::sum(mUsed, bytes) > mMaxBytes) {
        if (cancelled())
            return false;
        mFreed.wait(&mLock, 50);
    }
    mUsed += bytes;
    return true;
}

void DecodeBudget::give(qint64 bytes)
{
    QMutexLocker locked(&mLock);
    mUsed -= bytes;
    mFreed.wakeAll();
}
