#include "station/tcpdevice.h"

#include "platform/tcpliveness.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>

TcpDevice::TcpDevice(QObject *parent)
    : BaseDevice(parent), mSocket(new QTcpSocket(this)), mReconnectTimer(new QTimer(this))
{
    mReconnectTimer->setSingleShot(true);
    mReconnectTimer->setInterval(kReconnectInterval);
    connect(mSocket, &QTcpSocket::connected, this, &TcpDevice::onConnected);
    connect(mSocket, &QTcpSocket::disconnected, this, &TcpDevice::onDisconnected);
    connect(mSocket, &QTcpSocket::stateChanged, this, &TcpDevice::onStateChanged);
    connect(mSocket, &QTcpSocket::readyRead, this, &TcpDevice::onReadyRead);
    connect(mReconnectTimer, &QTimer::timeout, this, &TcpDevice::onTimeoutForReconnect);
}

void TcpDevice::setReconnectInterval(int ms)
{
    mReconnectTimer->setInterval(ms);
}

void TcpDevice::onConnected()
{
    qInfo() << "onConnected";
    // A station that loses power or its cable sends nothing more, not even a FIN: the kernel
    // probes the link and ends it within seconds, and the loss is told like any other.
    if (!TcpLiveness::watch(mSocket->socketDescriptor()))
        qWarning() << "cannot watch the station link:" << qt_error_string(errno);
    setState(Connected);
    mReconnectTimer->stop();
}

void TcpDevice::onDisconnected()
{
    qInfo() << "onDisconnected";
}

void TcpDevice::onReadyRead()
{
    const QByteArray data = mSocket->readAll();
    if (!data.isEmpty())
        Q_EMIT received_data(data);
}

void TcpDevice::onStateChanged(QAbstractSocket::SocketState socketState)
{
    switch (socketState) {
    case QAbstractSocket::UnconnectedState:
        qInfo() << "UnconnectedState";
        // A link ended by the kernel (a silent station) skips the closing step: the loss is told
        // the same way as a station closing the link, lost then failed.
        if (state() == Connected)
            setState(Disconnected);
        setState(Failed);
        mReconnectTimer->start();
        break;
    case QAbstractSocket::HostLookupState:
        qInfo() << "HostLookupState";
        break;
    case QAbstractSocket::ConnectingState:
        qInfo() << "ConnectingState";
        setState(Connecting);
        break;
    case QAbstractSocket::ConnectedState:
        qInfo() << "ConnectedState";
        break;
    case QAbstractSocket::BoundState:
        qInfo() << "BoundState";
        break;
    case QAbstractSocket::ClosingState:
        qInfo() << "ClosingState";
        setState(Disconnected);
        mReconnectTimer->stop();
        break;
    case QAbstractSocket::ListeningState:
        break;
    }
}

void TcpDevice::disconnectDevice()
{
    mReconnectTimer->stop();
    mKeepConnected = false;
    mSocket->disconnectFromHost();
    setState(Disconnected);
}

bool TcpDevice::send(const QByteArray &data)
{
    if (mSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    return mSocket->write(data) == data.size();
}

void TcpDevice::dropOpenLink()
{
    if (mSocket->state() != QAbstractSocket::UnconnectedState)
        mSocket->abort();
}

void TcpDevice::connectSocket(const QString &host)
{
    mSocket->connectToHost(host, mStationPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

QString TcpDevice::endpoint(const QString &host) const
{
    return QStringLiteral("%1:%2").arg(host).arg(mStationPort);
}
