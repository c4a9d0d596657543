/*
 * A mutex and a condition pass one result from the finishing thread to a waiting one.
 */
#include "foundation/scaledimagewaitable.h"

namespace ScaledImage {

bool Waitable::wait(int timeoutMs)
{
    QMutexLocker locked(&mLock);
    // Zero or less only polls the flag.
    if (!mFinished && timeoutMs > 0)
        mDone.wait(&mLock, ulong(timeoutMs));
    return mFinished;
}

Result Waitable::result()
{
    QMutexLocker locked(&mLock);
    return mResult;
}

void Waitable::finish(const Result &result)
{
    QMutexLocker locked(&mLock);
    mResult = result;
    mFinished = true;
    mDone.wakeAll();
}

} // namespace ScaledImage
