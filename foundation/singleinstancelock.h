#pragma once

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// One running program per user. A system semaphore serialises the check-and-create step of
// instances that start together; a 10-byte shared segment marks the owner and carries, in its
// first 4 bytes (little endian), the native id of the owner's edge-handle window.
//
// System V semaphores and segments are seen machine-wide, and the segment is readable by its
// owner only: with the bare names, a second user on the same PC (another teacher's session, a
// fast user switch) would find the first user's segment, fail to read it and exit without a
// window. The names carry the user id, so each user has an instance of their own.
class SingleInstanceLock
{
public:
    enum Outcome {
        Owner,       // this process created the segment and runs
        SecondStart, // another instance runs; its edge handle was shown
        GaveUp,      // a restart waited for the old instance past the bound
    };

    SingleInstanceLock(const QString &semaphoreKey = userKey(QStringLiteral("Answer_Single_Instance")),
                       const QString &memoryKey = userKey(QStringLiteral("AnswerSystemObject")));

    // name + "_" + the real user id of this process.
    static QString userKey(const QString &name);

    // A plain start.
    Outcome start();
    // A restart: try every retryMs (the first try after retryMs) until the old instance is gone,
    // at most waitBoundMs. The semaphore is released between tries so a hung old instance
    // never blocks other starts.
    Outcome restart(int retryMs = 2000, int waitBoundMs = 60000);

    // Stores the window id for later second starts; false when the segment could not be locked.
    bool writeWindowId(quint32 id);
    // The stored window id; 0 when nothing is stored or nothing can be read.
    quint32 readWindowId();
    bool isAttached() const { return mMemory.isAttached(); }
    void detach();

private:
    // A segment left behind by a killed instance outlives it; attaching and detaching removes it
    // when nothing else is attached, and leaves a live owner's segment alone.
    void clearStaleSegment();
    // Clears a stale segment, then creates ours.
    bool tryCreate();

    QSystemSemaphore mSemaphore;
    QSharedMemory mMemory;
};
