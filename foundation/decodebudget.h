#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <functional>

// The memory that the picture decodes under way take together, held within a bound: a decode
// takes its share before it starts and waits while the others hold too much for it to fit. One
// alone always has room, whatever its share (its estimate was checked against the bound before).
// Thread-safe.
class DecodeBudget
{
public:
    explicit DecodeBudget(qint64 maxBytes);

    // Takes `bytes`, waiting while others hold so much that the bound would be passed. False,
    // with nothing taken, when `cancelled` turned true while it waited (asked at least every
    // 50 ms).
    bool take(qint64 bytes, const std::function<bool()> &cancelled);
    // Gives back what a take took.
    void give(qint64 bytes);

private:
    const qint64 mMaxBytes;
    QMutex mLock;
    QWaitCondition mFreed;
    qint64 mUsed = 0;
};
