#pragma once

#include <QString>

// The lock a running installer holds on an installation. The operating system frees it when the
// holder ends in any way (exit, crash, kill, power cut), so a lock that can be taken means that
// no installer works on the installation any more.
class RunLock
{
public:
    enum Result { Acquired, Held, Failed };

    explicit RunLock(const QString &path);
    ~RunLock();
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

    // Takes the lock without waiting; Held when another holder has it.
    Result tryAcquire();
    // Removes the lock file and frees the lock; nothing when not held.
    void release();
    QString path() const { return mPath; }

private:
    QString mPath;
    int mFd = -1;
};
