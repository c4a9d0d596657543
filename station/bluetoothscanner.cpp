#include "station/bluetoothscanner.h"

#include "foundation/services.h"
#include "station/scanthread.h"

#include <QDeadlineTimer>
#include <QDebug>

BluetoothScanner::BluetoothScanner(std::shared_ptr<BluetoothStack> stack, QObject *parent)
    : QObject(parent), mStack(std::move(stack))
{
}

BluetoothScanner::~BluetoothScanner()
{
    detach();
    if (!Services::shuttingDown())
        return;
    // An inquiry cannot be cut short; each pass ends within its length. One that runs past the
    // wait is left to end with the process rather than hold up the program's exit.
    const QDeadlineTimer deadline(kStopWaitMs);
    for (const QPointer<ScanThread> &thread : qAsConst(mStopped)) {
        if (!thread)
            continue;
        if (thread->wait(deadline))
            delete thread.data();
        else
            qWarning() << "scan thread does not stop";
    }
}

void BluetoothScanner::startScan()
{
    if (mPassThread) {
        qInfo() << "restart scan";
        detach();
    }
    qInfo() << "start scan";
    auto *thread = new ScanThread(mStack, this);
    const quint64 id = ++mScanId;
    mPassThread = thread;
    connect(thread, &ScanThread::device_discovered, this,
            [this, id](const QString &name, const QString &addr) {
                if (id == mScanId)
                    onDeviceDiscovered(name, addr);
            });
    connect(thread, &ScanThread::error, this, [this, id](const QString &text) {
        if (id == mScanId)
            Q_EMIT error(text);
    });
    connect(thread, &ScanThread::scan_finished, this, [this, id] {
        if (id == mScanId)
            Q_EMIT finished();
    });
    connect(thread, &QThread::finished, this, [this, thread] {
        if (mPassThread == thread)
            mPassThread = nullptr;
    });
    // Released once it has ended, whether it was stopped or not; a stopped scan may still
    // be inside a pass that cannot be cut short.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void BluetoothScanner::stopScan()
{
    qInfo() << "stop scan";
    detach();
}

void BluetoothScanner::detach()
{
    if (!mPassThread)
        return;
    ScanThread *thread = mPassThread;
    mPassThread = nullptr;
    ++mScanId;
    disconnect(thread, nullptr, this, nullptr);
    thread->requestInterruption();
    thread->setParent(nullptr);
    mStopped.removeAll(nullptr);
    mStopped.append(thread);
}

void BluetoothScanner::onDeviceDiscovered(const QString &name, const QString &addr)
{
    Q_EMIT device_discovered(name, addr);
}
