#include "station/dynamicsocketwrapper.h"

#include "common/peertext.h"
#include "station/keyvaluepairs.h"
#include "station/stationconfig.h"

#include "platform/neighbourtable.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace {

const char kRetryCount[] = "retry_count";
const QLatin1String kNoMac("00:00:00:00:00:00");

QString ipv4Text(const QHostAddress &address)
{
    bool ok = false;
    const quint32 ipv4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(ipv4).toString() : address.toString();
}

// Where the search goes: "device/broadcast" in r2208.conf, the limited broadcast by default.
QHostAddress broadcastAddress()
{
    return QHostAddress(StationConfig::broadcast());
}

} // namespace

DynamicSocketWrapper::DynamicSocketWrapper(QObject *parent)
    : TcpDevice(parent), mUdpSocket(new QUdpSocket(this)), mScanTimer(new QTimer(this)),
      mRetryTimer(new QTimer(this))
{
    mScanTimer->setSingleShot(true);
    mScanTimer->setInterval(kScanDuration);
    mRetryTimer->setInterval(kRetryInterval);
    mRetryTimer->setProperty(kRetryCount, 0);
    connect(mUdpSocket, &QUdpSocket::readyRead, this, &DynamicSocketWrapper::readPendingDatagrams);
    connect(mScanTimer, &QTimer::timeout, this, &DynamicSocketWrapper::onTimeoutForScan);
    connect(mRetryTimer, &QTimer::timeout, this, &DynamicSocketWrapper::onTimeoutForScanRetry);
}

void DynamicSocketWrapper::setScanDuration(int ms)
{
    mScanTimer->setInterval(ms);
}

void DynamicSocketWrapper::setRetryInterval(int ms)
{
    mRetryTimer->setInterval(ms);
}

void DynamicSocketWrapper::broadcast()
{
    QByteArray request("cmd=query_online_device");
    if (mMode == Searching)
        request += "&mac=" + mTargetMac.toUtf8();
    const QHostAddress to = broadcastAddress();
    qInfo().noquote() << QStringLiteral("send broadcast: ") + peerText(request);
    if (to.isNull()) {
        qWarning() << "no valid address in device/broadcast";
        return;
    }
    if (mUdpSocket->writeDatagram(request, to, mSearchPort) < 0)
        qWarning().noquote() << QStringLiteral("broadcast failed: ") + mUdpSocket->errorString();
}

void DynamicSocketWrapper::startScan()
{
    mMode = Scanning;
    mFound.clear();
    broadcast();
    mScanTimer->start();
    mRetryTimer->start();
    mRetryTimer->setProperty(kRetryCount, 0);
}

void DynamicSocketWrapper::stopScan()
{
    mScanTimer->stop();
    mRetryTimer->stop();
    Q_EMIT device_scan_finished();
}

void DynamicSocketWrapper::onTimeoutForScan()
{
    Q_EMIT device_scan_finished();
}

void DynamicSocketWrapper::onTimeoutForScanRetry()
{
    const int count = mRetryTimer->property(kRetryCount).toInt() + 1;
    mRetryTimer->setProperty(kRetryCount, count);
    if (mMode == Scanning && count > 3)
        mRetryTimer->stop();
    else
        broadcast();
}

void DynamicSocketWrapper::searchFor()
{
    mMode = Searching;
    mStationIp.clear();
    setState(Connecting);
    broadcast();
    mRetryTimer->start();
}

bool DynamicSocketWrapper::connectDevice(const QString &address)
{
    if (address.isEmpty()) {
        qWarning() << "no station MAC address to search for";
        Q_EMIT report_error(QStringLiteral("数据基站地址为空，请在设置中配置数据基站"));
        return false;
    }
    dropOpenLink();
    mTargetMac = address;
    mImpostorTold = false;
    searchFor();
    mReconnectTimer->stop();
    mKeepConnected = true;
    return true;
}

void DynamicSocketWrapper::onTimeoutForReconnect()
{
    if (!mKeepConnected)
        return;
    qInfo().noquote() << QStringLiteral("timeout for reconnect: ") + mTargetMac;
    searchFor();
}

void DynamicSocketWrapper::disconnectDevice()
{
    // A station the user let go must not be connected again by a late search reply.
    if (mMode == Searching) {
        mRetryTimer->stop();
        mMode = Idle;
    }
    mStationIp.clear();
    TcpDevice::disconnectDevice();
}

bool DynamicSocketWrapper::send(const QByteArray &data)
{
    qInfo().noquote() << QStringLiteral("send: ") + peerText(data);
    return TcpDevice::send(data);
}

void DynamicSocketWrapper::readPendingDatagrams()
{
    qDebug() << "readPendingDatagrams";
    while (mUdpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = mUdpSocket->receiveDatagram();
        const QString senderIp = ipv4Text(datagram.senderAddress());
        qInfo().noquote() << QStringLiteral("recv datagram: ") + peerText(datagram.data()) +
                                 QStringLiteral(" sender: ") + senderIp + QStringLiteral(" port: ") +
                                 QString::number(datagram.senderPort());
        QMap<QString, QString> reply;
        parseKeyValuePairs(QString::fromUtf8(datagram.data()), reply);
        if (mMode == Searching)
            takeSearchReply(reply, datagram.senderAddress());
        else
            takeScanReply(reply, datagram.senderAddress());
    }
}

bool DynamicSocketWrapper::isTheStation(const QHostAddress &sender) const
{
    // A reply from this PC itself (a station program on loopback) has no link layer; nothing on
    // the network can send from a loopback address.
    if (sender.isLoopback() && NeighbourTable::isKernelTable())
        return true;
    return NeighbourTable::linkAddressOf(sender).compare(mTargetMac, Qt::CaseInsensitive) == 0;
}

void DynamicSocketWrapper::takeSearchReply(const QMap<QString, QString> &reply, const QHostAddress &sender)
{
    const QString senderIp = ipv4Text(sender);
    const QString name = reply.value(QStringLiteral("name"));
    if (mStationIp.isEmpty() && reply.value(QStringLiteral("mac")) == mTargetMac) {
        // The reply's text is the sender's word; the link-layer address the kernel learned from
        // its frames is not. Only the configured station is linked to.
        if (isTheStation(sender)) {
            mRetryTimer->stop();
            mStationIp = senderIp;
            qInfo().noquote() << QStringLiteral("connect ") + endpoint(mStationIp);
            connectSocket(mStationIp);
            return;
        }
        const QString linkMac = NeighbourTable::linkAddressOf(sender);
        if (linkMac.isEmpty()) {
            // Not known yet: the next search's reply is looked at again.
            qWarning().noquote() << QStringLiteral("no link-layer address known for ") + senderIp +
                                        QStringLiteral(", its reply for the station is not taken");
            return;
        }
        qWarning().noquote() << QStringLiteral("device ") + senderIp +
                                    QStringLiteral(" of link-layer address ") + linkMac +
                                    QStringLiteral(" answers for the station ") + mTargetMac +
                                    QStringLiteral(": not linked");
        // Told once a connection: the search repeats every few seconds.
        if (!mImpostorTold) {
            mImpostorTold = true;
            Q_EMIT report_error(
                QStringLiteral("网络中另一台设备（%1）冒充数据基站应答，已忽略，请检查教室网络")
                    .arg(senderIp));
        }
        return;
    }
    qWarning().noquote() << QStringLiteral("find another device named: ") + peerText(name) +
                                QStringLiteral(" ip: ") + senderIp + QStringLiteral(" while connect device");
}

void DynamicSocketWrapper::takeScanReply(const QMap<QString, QString> &reply, const QHostAddress &sender)
{
    const QString senderIp = ipv4Text(sender);
    if (mFound.contains(senderIp))
        return;
    // "ip" lists the station's interfaces as name;address;mac triples. The station's MAC is that
    // of its wired or wireless interface, preferably the one the reply came from. An interface
    // without a MAC cannot be connected to by MAC later, so it is no candidate.
    const QStringList list = reply.value(QStringLiteral("ip")).split(QLatin1Char(';'));
    QString mac;
    bool senders = false;
    for (int i = 0; i + 2 < list.size(); i += 3) {
        const QString &interface = list.at(i);
        if (interface != QLatin1String("eth0") && interface != QLatin1String("wlan0"))
            continue;
        if (list.at(i + 2).isEmpty() || list.at(i + 2) == kNoMac)
            continue;
        mac = list.at(i + 2);
        senders = list.at(i + 1) == senderIp;
        if (senders)
            break;
    }
    if (mac.isEmpty()) {
        qWarning().noquote() << QStringLiteral("can't find mac from: ") + senderIp;
        return;
    }
    // The MAC said for the interface the reply came from must be the one its frames carry: a
    // device that lists another's is not offered as a station.
    if (senders && !(sender.isLoopback() && NeighbourTable::isKernelTable())) {
        const QString linkMac = NeighbourTable::linkAddressOf(sender);
        if (!linkMac.isEmpty() && linkMac.compare(mac, Qt::CaseInsensitive) != 0) {
            qWarning().noquote() << QStringLiteral("device ") + senderIp +
                                        QStringLiteral(" of link-layer address ") + linkMac +
                                        QStringLiteral(" lists ") + peerText(mac) +
                                        QStringLiteral(": not offered as a station");
            return;
        }
    }
    const QString name = reply.value(QStringLiteral("name"));
    const QString device = joinKeyValuePairs({{QStringLiteral("type"), QStringLiteral("DYNAMIC_NET")},
                                              {QStringLiteral("name"), name},
                                              {QStringLiteral("ip"), senderIp},
                                              {QStringLiteral("mac"), mac}});
    if (device.isEmpty()) {
        qWarning().noquote() << QStringLiteral("station not listed, a field of its reply holds & or =: ") +
                                    peerText(name);
        return;
    }
    qInfo().noquote() << peerText(device);
    mFound.insert(senderIp, name);
    Q_EMIT device_scaned(device);
}
