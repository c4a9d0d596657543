/*
 * Keeps a running total of the bytes that spooled bodies hold, and tests each growth against the
 * budget first and the disk second. A successful take() needs a give() of the same amount, or the
 * total stays too high.
 */
#include "platform/httpspool.h"

#include <QDir>
#include <QStorageInfo>

HttpSpool::HttpSpool(qint64 budgetBytes, qint64 floorBytes) : mBudget(budgetBytes), mFloor(floorBytes) {}

bool HttpSpool::aboveFloor(qint64 bytes, QString *why) const
{
    QStorageInfo disk(QDir::tempPath());
    // A disk that cannot be read sets no floor, leaving the budget as the one bound.
    if (!disk.isValid())
        return true;
    const qint64 floor = qMax(mFloor, disk.bytesTotal() / 20);
    if (disk.bytesAvailable() - bytes >= floor)
        return true;
    *why =
        QStringLiteral("%1 more bytes would leave %2 of %3 bytes free on the temporary disk, under its floor "
                       "of %4")
            .arg(bytes)
            .arg(disk.bytesAvailable() - bytes)
            .arg(disk.bytesTotal())
            .arg(floor);
    return false;
}

bool HttpSpool::admits(qint64 declaredBytes, QString *why) const
{
    return aboveFloor(declaredBytes, why);
}

bool HttpSpool::take(qint64 bytes, QString *why)
{
    // Added before it is tested, so threads taking at once count each other's bytes. With a budget
    // of 100 and 90 in use, 20 more makes 110 and is put back.
    const qint64 before = mUsed.fetch_add(bytes);
    if (before + bytes > mBudget) {
        mUsed.fetch_sub(bytes);
        *why = QStringLiteral("the bodies waiting on disk would pass their budget of %1 bytes (%2 in use)")
                   .arg(mBudget)
                   .arg(before);
        return false;
    }
    if (!aboveFloor(bytes, why)) {
        mUsed.fetch_sub(bytes);
        return false;
    }
    return true;
}

void HttpSpool::give(qint64 bytes)
{
    mUsed.fetch_sub(bytes);
}
