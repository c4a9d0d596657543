#include "station/bluetoothwrapper.h"

#include "common/peertext.h"
#include "foundation/logging.h"
#include "platform/bluetoothstack.h"
#include "station/bluetoothscanner.h"
#include "station/connectthread.h"
#include "station/keyvaluepairs.h"
#include "station/recvthread.h"

#include <QDebug>
#include <QUuid>

const QString BluetoothWrapper::kServiceClass = QStringLiteral("fa87c0d0-afac-11de-8a39-0800200c9a66");

BluetoothWrapper::BluetoothWrapper(QObject *parent) : BluetoothWrapper(BluetoothStack::system(), parent) {}

BluetoothWrapper::BluetoothWrapper(std::shared_ptr<BluetoothStack> stack, QObject *parent)
    : BaseDevice(parent), mStack(std::move(stack)), mScanner(new BluetoothScanner(mStack, this))
{
    connect(mScanner, &BluetoothScanner::device_discovered, this, &BluetoothWrapper::onDeviceDiscovered);
    connect(mScanner, &BluetoothScanner::error, this, &BluetoothWrapper::device_scan_error);
    connect(mScanner, &BluetoothScanner::finished, this, &BluetoothWrapper::device_scan_finished);
    mReconnectTimer.setSingleShot(true);
    mReconnectTimer.setInterval(kReconnectIntervalMs);
    connect(&mReconnectTimer, &QTimer::timeout, this, &BluetoothWrapper::onReconnect);
}

BluetoothWrapper::~BluetoothWrapper()
{
    mReconnectTimer.stop();
    closeLink();
}

void BluetoothWrapper::setReceiveTiming(int waitMs, int idleMs)
{
    mWaitMs = waitMs;
    mIdleMs = idleMs;
}

void BluetoothWrapper::startScan()
{
    mScanner->startScan();
}

void BluetoothWrapper::stopScan()
{
    mScanner->stopScan();
}

bool BluetoothWrapper::connectDevice(const QString &address)
{
    if (address.isEmpty()) {
        Q_EMIT report_error(QStringLiteral("蓝牙地址为空，请在设置中配置蓝牙数据基站"));
        return false;
    }
    const QUuid guid(kServiceClass);
    if (guid.isNull()) {
        qWarning() << "get guid failed";
        return false;
    }
    if (mSocket >= 0) {
        qInfo() << "already connected with a device, please disconnect first";
        return true;
    }
    QString error;
    const int socket = mStack->openSocket(&error);
    if (socket < 0) {
        qWarning().noquote() << QStringLiteral("Create Socket Failed") << error;
        return false;
    }
    mReconnectTimer.stop();
    if (mConnectThread) {
        // The last attempt has reported its end; release its thread before the next one.
        mConnectThread->wait();
        delete mConnectThread;
    }
    mSocket = socket;
    mAddress = address;
    const quint64 link = ++mLinkId;
    mConnectThread = new ConnectThread(mStack, guid, address, socket, this);
    connect(mConnectThread, &ConnectThread::connect_state, this, [this, link](int state) {
        if (link == mLinkId)
            onConnectState(state);
    });
    mConnectThread->start();
    return true;
}

void BluetoothWrapper::onConnectState(int state)
{
    qInfo().noquote() << QStringLiteral("BluetoothWrapper::onConnectState: ") + QString::number(state);
    if (state == Connected && mSocket >= 0 && !mRecvThread) {
        const quint64 link = mLinkId;
        mRecvThread = new RecvThread(mStack, mSocket, this);
        mRecvThread->setTiming(mWaitMs, mIdleMs);
        connect(mRecvThread, &RecvThread::received_data, this, [this, link](const QByteArray &data) {
            if (link == mLinkId)
                onRecvData(data);
        });
        connect(mRecvThread, &RecvThread::recv_failed, this, [this, link](int ret) {
            if (link == mLinkId)
                onRecvFailed(ret);
        });
        mRecvThread->start();
    }
    if (state == Failed && mSocket >= 0) {
        mStack->closeSocket(mSocket);
        mSocket = -1;
    }
    setState(state);
    if (state == Failed && !mAddress.isEmpty())
        mReconnectTimer.start();
}

void BluetoothWrapper::onReconnect()
{
    if (!mAddress.isEmpty())
        connectDevice(mAddress);
}

void BluetoothWrapper::onRecvData(const QByteArray &data)
{
    Q_EMIT received_data(data);
}

void BluetoothWrapper::onRecvFailed(int ret)
{
    qInfo().noquote() << QStringLiteral("recv failed: ") + QString::number(ret);
    const QString address = mAddress;
    disconnectDevice();
    if (!address.isEmpty())
        connectDevice(address);
}

void BluetoothWrapper::onDeviceDiscovered(const QString &name, const QString &addr)
{
    const QString entry = joinKeyValuePairs({{QStringLiteral("type"), QStringLiteral("bluetooth")},
                                             {QStringLiteral("name"), name},
                                             {QStringLiteral("addr"), addr}});
    if (entry.isEmpty()) {
        qWarning().noquote() << QStringLiteral("device not listed, its name holds & or =: ") + peerText(name);
        return;
    }
    Q_EMIT device_scaned(entry);
}

bool BluetoothWrapper::send(const QByteArray &data)
{
    // Only a connected link is written: while an attempt runs, the socket belongs to the
    // connect thread.
    if (mSocket < 0 || state() != Connected) {
        qWarning() << "bluetooth is not connected with r2208";
        return false;
    }
    QString error;
    const qint64 sent = mStack->send(mSocket, data.constData(), data.size(), &error);
    if (Logging::wireOn())
        qDebug().noquote() << QStringLiteral("send ") + peerText(data) + QStringLiteral(" len: ") +
                                  QString::number(sent);
    if (sent == data.size())
        return true;
    qWarning().noquote() << QStringLiteral("send data failed") << error;
    return false;
}

void BluetoothWrapper::disconnectDevice()
{
    // A disconnect is final: it clears the address and cancels a pending retry, whatever
    // state the link is in, so nothing reconnects behind the user's back.
    mReconnectTimer.stop();
    mAddress.clear();
    closeLink();
    setState(Disconnected);
}

void BluetoothWrapper::closeLink()
{
    ++mLinkId;
    const bool open = mSocket >= 0;
    if (open)
        qInfo() << "disconnect";
    if (mConnectThread) {
        mConnectThread->cancel();
        mConnectThread->wait();
        delete mConnectThread;
        mConnectThread = nullptr;
    }
    if (mRecvThread) {
        mRecvThread->stop();
        mRecvThread->wait();
        delete mRecvThread;
        mRecvThread = nullptr;
    }
    if (open) {
        qInfo() << "close socket";
        mStack->closeSocket(mSocket);
        mSocket = -1;
    }
}
