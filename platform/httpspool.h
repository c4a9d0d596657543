#pragma once

#include <QString>

#include <atomic>

// The disk room of request bodies that wait in temporary files: one budget for all the bodies of
// a server at once, and the temporary disk's free-space floor (the larger of a fixed part and
// 5 % of the disk), which a body's spool may not go below, checked against what a body declares
// before its first byte is spooled and again as it grows. Thread-safe: bodies are written on the
// network thread and let go wherever their request ends.
class HttpSpool
{
public:
    HttpSpool(qint64 budgetBytes, qint64 floorBytes);

    // Takes `bytes` more for a body: false, with *why, when the budget or the temporary disk's
    // floor does not allow it.
    bool take(qint64 bytes, QString *why);
    // `bytes` of what was taken are now in the files (the free space counts them already).
    void wrote(qint64 bytes);
    // A body lets go of what it took and of what it wrote (its file is gone).
    void give(qint64 taken, qint64 written);
    qint64 inUse() const { return mUsed.load(); }

    // The free-space floor of a disk of `diskBytes`.
    qint64 floorFor(qint64 diskBytes) const;

private:
    const qint64 mBudget;
    const qint64 mFloor;
    std::atomic<qint64> mUsed{0};
    std::atomic<qint64> mWritten{0};
};
