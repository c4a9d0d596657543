#include "station/scanthread.h"

#include "common/peertext.h"
#include "platform/bluetoothstack.h"

#include <QDebug>
#include <QtMath>

ScanThread::ScanThread(std::shared_ptr<BluetoothStack> stack, QObject *parent)
    : QThread(parent), mStack(std::move(stack))
{
}

QList<double> ScanThread::passLengths()
{
    return {3, 5, 8, 15, 30};
}

int ScanThread::timeoutMultiplier(double seconds)
{
    const int units = int(seconds / 1.28 + 0.5);
    return qBound(1, units, 45);
}

void ScanThread::run()
{
    mFound.clear();
    const bool radio = mStack->hasRadio();
    qInfo().noquote() << QStringLiteral("brfind: ") + QLatin1String(radio ? "true" : "false");
    if (!radio) {
        Q_EMIT error(QStringLiteral("本机未检测到蓝牙设备"));
    } else {
        for (double length : passLengths()) {
            if (isInterruptionRequested())
                break;
            runPass(timeoutMultiplier(length));
        }
    }
    Q_EMIT scan_finished();
}

void ScanThread::runPass(int units)
{
    const QList<int> radios = mStack->radios();
    for (int radio : radios) {
        if (isInterruptionRequested())
            return;
        if (mStack->radioReady(radio)) {
            const QStringList addresses = mStack->inquire(radio, units);
            for (const QString &address : addresses) {
                if (isInterruptionRequested())
                    return;
                // A known device keeps the name it was first reported with, so its name is not
                // asked for again (each request can take seconds).
                const bool known = mFound.contains(address);
                const QString name = known ? mFound.value(address) : mStack->remoteName(radio, address);
                qDebug().noquote() << QStringLiteral("name: ") + peerText(name) + QStringLiteral(" addr: ") +
                                          address;
                if (!known) {
                    mFound.insert(address, name);
                    Q_EMIT device_discovered(name, address);
                }
            }
        }
        qDebug() << "Find Next Radio";
    }
    qDebug() << "Find Next Radio failed, break";
}
