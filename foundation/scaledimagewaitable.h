#pragma once

#include "foundation/scaledimage.h"

#include <QMutex>
#include <QWaitCondition>

namespace ScaledImage {

// A read under way on the pool that its starter may also wait for, a moment at most: a picture
// that decodes at once is then had without a round through the event loop (readWaitable()).
class Waitable
{
public:
    // Whether the read has ended within timeoutMs; its result is then known.
    bool wait(int timeoutMs);
    Result result();
    void finish(const Result &result);

private:
    QMutex mLock;
    QWaitCondition mDone;
    bool mFinished = false;
    Result mResult;
};

} // namespace ScaledImage
