#include "station/recvthread.h"

#include "foundation/logging.h"
#include "platform/bluetoothstack.h"

#include <QDebug>

RecvThread::RecvThread(std::shared_ptr<BluetoothStack> stack, int socket, QObject *parent)
    : QThread(parent), mStack(std::move(stack)), mSocket(socket)
{
}

void RecvThread::setTiming(int waitMs, int idleMs)
{
    mWaitMs = waitMs;
    mIdleMs = idleMs;
}

void RecvThread::run()
{
    qDebug() << "begin recv thread";
    QByteArray buffer(kBufferSize, '\0');
    while (mRunning) {
        bool readable = false;
        bool exception = false;
        QString error;
        const int result = mStack->wait(mSocket, mWaitMs, &readable, &exception, &error);
        if (result < 0) {
            qWarning().noquote() << QStringLiteral("recv wait failed") << error;
            Q_EMIT recv_failed(result);
            break;
        }
        if (result == 0) {
            msleep(ulong(mIdleMs));
            continue;
        }
        if (readable) {
            const qint64 count = mStack->receive(mSocket, buffer.data(), kBufferSize, &error);
            // Every read is traffic; the end of the link (0 or less) is always told.
            if (count <= 0 ? Logging::isOn(QtDebugMsg) : Logging::wireOn())
                qDebug().noquote() << QStringLiteral("recv len: ") + QString::number(count);
            if (count > 0) {
                Q_EMIT received_data(buffer.left(int(count)));
                continue;
            }
            if (count < 0)
                qWarning().noquote() << QStringLiteral("recv failed") << error;
            Q_EMIT recv_failed(int(count));
            break;
        }
        // An exceptional condition alone leaves nothing to read on a link that can no longer
        // be trusted: it ends the link like any other receive failure, so it gets reconnected.
        qWarning() << "exception checked, break";
        Q_EMIT recv_failed(-1);
        break;
    }
    qDebug() << "end recv thread";
}
