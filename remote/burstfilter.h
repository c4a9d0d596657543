#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QString>

// Lets a notice through unless the same notice went through less than the window ago: a burst of
// identical notices (a client hammering one route) reaches the receivers once per window, while
// every change, and a repeat after a quiet spell, goes through at once. Thread-safe.
class BurstFilter
{
public:
    explicit BurstFilter(qint64 windowMs) : mWindowMs(windowMs) {}

    bool pass(const QString &notice);

private:
    const qint64 mWindowMs;
    QMutex mLock;
    QString mLast;
    QElapsedTimer mLastPassed;
};
