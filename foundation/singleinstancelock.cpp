#include "foundation/singleinstancelock.h"

#include "platform/windowcontrol.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <cstring>
#include <unistd.h>

namespace {
constexpr int kSegmentSize = 10;

quint32 storedId(const void *data)
{
    const auto *bytes = static_cast<const uchar *>(data);
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}
} // namespace

QString SingleInstanceLock::userKey(const QString &name)
{
    return name + QLatin1Char('_') + QString::number(::getuid());
}

SingleInstanceLock::SingleInstanceLock(const QString &semaphoreKey, const QString &memoryKey)
    : mSemaphore(semaphoreKey, 1, QSystemSemaphore::Open), mMemory(memoryKey)
{
}

void SingleInstanceLock::clearStaleSegment()
{
    for (int i = 0; i < 2; ++i) {
        if (mMemory.attach(QSharedMemory::ReadOnly))
            mMemory.detach();
    }
}

bool SingleInstanceLock::tryCreate()
{
    clearStaleSegment();
    bool created = mMemory.create(kSegmentSize, QSharedMemory::ReadWrite);
    if (!created) {
        // The key file may have been missing (a cleaned temporary folder) while a dead
        // instance's segment still holds the key: now that create has made the file, the stale
        // segment can be found and cleared.
        clearStaleSegment();
        created = mMemory.create(kSegmentSize, QSharedMemory::ReadWrite);
    }
    if (!created)
        return false;
    if (mMemory.lock()) {
        std::memset(mMemory.data(), 0, kSegmentSize);
        mMemory.unlock();
    }
    return true;
}

SingleInstanceLock::Outcome SingleInstanceLock::start()
{
    // Without the semaphore two starts may both fail to see each other's segment; the create
    // below still lets only one of them own it.
    const bool serialised = mSemaphore.acquire();
    if (!serialised)
        qWarning().noquote() << QStringLiteral("single instance semaphore: ") + mSemaphore.errorString();
    if (tryCreate()) {
        qInfo() << "create mem success";
        if (serialised)
            mSemaphore.release();
        return Owner;
    }
    qInfo() << "create mem failed";
    // The usual reason is a running instance of this user ("already exists"); anything else
    // (no permission, no more segments) keeps this start from running as well, so it is said.
    qInfo().noquote() << QStringLiteral("not the owner: ") + mMemory.errorString();
    if (mMemory.attach(QSharedMemory::ReadWrite)) {
        qInfo() << "attach mem success";
        if (mMemory.lock()) {
            qInfo() << "lock mem success";
            const quint32 id = storedId(mMemory.constData());
            qInfo().noquote() << QStringLiteral("read hwnd: %1").arg(id, 0, 16);
            WindowControl::showWithoutActivating(id);
            mMemory.unlock();
        } else {
            qWarning().noquote() << QStringLiteral("lock mem failed: ") + mMemory.errorString();
        }
        mMemory.detach();
    } else {
        qWarning().noquote() << QStringLiteral("attach mem failed: ") + mMemory.errorString();
    }
    if (serialised)
        mSemaphore.release();
    return SecondStart;
}

SingleInstanceLock::Outcome SingleInstanceLock::restart(int retryMs, int waitBoundMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QThread::msleep(ulong(retryMs));
        mSemaphore.acquire();
        const bool created = tryCreate();
        mSemaphore.release();
        if (created)
            return Owner;
        if (waited.elapsed() >= waitBoundMs) {
            qWarning() << "restart: the previous instance is still running after" << waited.elapsed()
                       << "ms, giving up";
            return GaveUp;
        }
    }
}

bool SingleInstanceLock::writeWindowId(quint32 id)
{
    if (!mMemory.isAttached())
        return false;
    qInfo() << "attach mem success";
    if (!mMemory.lock())
        return false;
    qInfo() << "lock mem success";
    qInfo().noquote() << QStringLiteral("write hwnd: %1").arg(id, 0, 16);
    auto *bytes = static_cast<uchar *>(mMemory.data());
    for (int i = 0; i < 4; ++i)
        bytes[i] = uchar(id >> (8 * i));
    mMemory.unlock();
    return true;
}

quint32 SingleInstanceLock::readWindowId()
{
    if (!mMemory.isAttached() || !mMemory.lock())
        return 0;
    const quint32 id = storedId(mMemory.constData());
    mMemory.unlock();
    return id;
}

void SingleInstanceLock::detach()
{
    if (mMemory.isAttached())
        mMemory.detach();
}
