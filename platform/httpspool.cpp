#include "platform/httpspool.h"

#include <QDir>
#include <QStorageInfo>

HttpSpool::HttpSpool(qint64 budgetBytes, qint64 floorBytes) : mBudget(budgetBytes), mFloor(floorBytes) {}

qint64 HttpSpool::floorFor(qint64 diskBytes) const
{
    return qMax(mFloor, diskBytes / 20);
}

bool HttpSpool::take(qint64 bytes, QString *why)
{
    if (bytes <= 0)
        return true;
    const qint64 before = mUsed.fetch_add(bytes);
    if (before + bytes > mBudget) {
        mUsed.fetch_sub(bytes);
        *why = QStringLiteral("the bodies waiting on disk would pass their budget of %1 bytes (%2 in use)")
                   .arg(mBudget)
                   .arg(before);
        return false;
    }
    // What the other bodies took and have not written yet is still to come, on top of this.
    const qint64 coming = before - mWritten.load() + bytes;
    QStorageInfo disk(QDir::tempPath());
    if (disk.isValid() && disk.bytesAvailable() - coming < floorFor(disk.bytesTotal())) {
        mUsed.fetch_sub(bytes);
        *why = QStringLiteral("%1 more bytes would leave %2 of %3 bytes free on the temporary disk, under its "
                              "floor of %4")
                   .arg(bytes)
                   .arg(disk.bytesAvailable() - coming)
                   .arg(disk.bytesTotal())
                   .arg(floorFor(disk.bytesTotal()));
        return false;
    }
    return true;
}

void HttpSpool::wrote(qint64 bytes)
{
    mWritten.fetch_add(bytes);
}

void HttpSpool::give(qint64 taken, qint64 written)
{
    mUsed.fetch_sub(taken);
    mWritten.fetch_sub(written);
}
