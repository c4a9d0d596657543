#pragma once

#include <QString>

#include <atomic>

// The disk room of request bodies that wait in temporary files: one budget for all the bodies of
// a server at once, and the temporary disk's free-space floor (the larger of a fixed part and
// 5 % of the disk), which no body may go below: checked against the length a body declares
// before its first byte is spooled, and again as its spool grows. Thread-safe: bodies are
// written on the network thread and let go wherever their request ends.
class HttpSpool
{
public:
    HttpSpool(qint64 budgetBytes, qint64 floorBytes);

    // Whether a body of `declaredBytes` would leave the temporary disk above its floor; false,
    // with *why, when not. Nothing is taken: a declared length that never comes holds no room.
    bool admits(qint64 declaredBytes, QString *why) const;
    // Takes `bytes` more for a spool that grows: false, with *why, when the budget or the
    // temporary disk's floor does not allow it.
    bool take(qint64 bytes, QString *why);
    // A body lets go of what it took (its file is gone).
    void give(qint64 bytes);

private:
    bool aboveFloor(qint64 bytes, QString *why) const;

    const qint64 mBudget;
    const qint64 mFloor;
    std::atomic<qint64> mUsed{0};
};
