#include "remote/devicefindserver.h"

#include "common/peertext.h"
#include "shell/pcclass.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

const char kSearchWord[] = "vesmal";

} // namespace

DeviceFindServer::DeviceFindServer(const PcClass &pcClass, QObject *parent) : QObject(parent), mPcClass(pcClass)
{
    connect(this, &DeviceFindServer::signal_start, this, &DeviceFindServer::onSignalStart);
}

void DeviceFindServer::setBindAddress(const QHostAddress &address)
{
    mBindAddress = address;
}

void DeviceFindServer::setBindPort(quint16 port)
{
    mBindPort = port;
}

bool DeviceFindServer::isSearch(const QByteArray &payload)
{
    return payload == QByteArray(kSearchWord);
}

QByteArray DeviceFindServer::answerFor(const QString &name, const QString &groupId, int port)
{
    return QByteArrayLiteral("VESMAL:name=") + name.toUtf8() + QByteArrayLiteral("&groupId=") +
           groupId.toUtf8() + QByteArrayLiteral("&port=") + QByteArray::number(port);
}

void DeviceFindServer::onSignalStart()
{
    mSocket = new QUdpSocket(this);
    const bool bound = mSocket->bind(mBindAddress, mBindPort, QUdpSocket::DefaultForPlatform);
    if (!bound) {
        qWarning().noquote() << QStringLiteral("device find server bind %1:%2 failed: %3")
                                    .arg(mBindAddress.toString())
                                    .arg(mBindPort)
                                    .arg(mSocket->errorString());
    }
    connect(mSocket, &QUdpSocket::readyRead, this, &DeviceFindServer::readPendingDatagrams);
    const PcClass::Value pc = mPcClass.value();
    mClassName = pc.name;
    mGroupId = pc.groupId;
    Q_EMIT class_name_changed(mClassName);
    Q_EMIT start_result(bound);
}

void DeviceFindServer::readPendingDatagrams()
{
    qInfo() << "readPending";
    while (mSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = mSocket->receiveDatagram();
        const QByteArray payload = datagram.data();
        // The payload comes from anyone on the LAN: logged with its control characters escaped,
        // so it cannot start a forged line of its own.
        qInfo().noquote() << QStringLiteral("recv datagram: ") + peerText(payload) +
                                 QStringLiteral(" sender: ") + datagram.senderAddress().toString() +
                                 QStringLiteral(" port: ") + QString::number(datagram.senderPort());
        if (!isSearch(payload))
            continue;
        const QByteArray answer = answerFor(mClassName, mGroupId, mServerPort);
        if (mSocket->writeDatagram(answer, datagram.senderAddress(), quint16(datagram.senderPort())) < 0)
            qWarning().noquote() << QStringLiteral("answer not sent: ") + mSocket->errorString();
        else
            Q_EMIT answered(datagram.senderAddress().toString());
        qInfo().noquote() << QStringLiteral("answer:") + peerText(answer);
    }
}

void DeviceFindServer::setInstallInfo(const QString &name, const QString &groupId)
{
    mClassName = name;
    mGroupId = groupId;
    Q_EMIT class_name_changed(name);
}

void DeviceFindServer::setServerPort(int port)
{
    mServerPort = port;
}
