#include "station/dynamicsocketwrapper.h"

#include "common/peertext.h"
#include "station/keyvaluepairs.h"
#include "station/stationconfig.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpSocket>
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

DynamicSocketWrapper::DynamicSocketWrapper(QObject *parent, const NeighbourTable &neighbours)
    : TcpDevice(parent), mNeighbours(neighbours), mUdpSocket(new QUdpSocket(this)),
      mScanTimer(new QTimer(this)), mRetryTimer(new QTimer(this)), mSettleTimer(new QTimer(this))
{
    mSettleTimer->setSingleShot(true);
    mSettleTimer->setInterval(kSettleInterval);
    connect(mSettleTimer, &QTimer::timeout, this, &DynamicSocketWrapper::onTimeoutForSettle);
    connect(mSocket, &QTcpSocket::connected, this, &DynamicSocketWrapper::onLinked);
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

void DynamicSocketWrapper::setSettleInterval(int ms)
{
    mSettleTimer->setInterval(ms);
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
    mCandidates.clear();
    mSettleTimer->stop();
    mLastIp = StationConfig::linkedIp(mTargetMac);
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
    mContestedTold = false;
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
    mSettleTimer->stop();
    mCandidates.clear();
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
        takeDatagram(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

void DynamicSocketWrapper::takeDatagram(const QByteArray &data, const QHostAddress &sender, quint16 senderPort)
{
    const QString senderIp = ipv4Text(sender);
    qInfo().noquote() << QStringLiteral("recv datagram: ") + peerText(data) + QStringLiteral(" sender: ") +
                             senderIp + QStringLiteral(" port: ") + QString::number(senderPort);
    QMap<QString, QString> reply;
    parseKeyValuePairs(QString::fromUtf8(data), reply);
    if (mMode == Searching)
        takeSearchReply(reply, sender);
    else
        takeScanReply(reply, sender);
}

bool DynamicSocketWrapper::isTheStation(const QHostAddress &sender) const
{
    // A reply from this PC itself (a station program on loopback) has no link layer, and nothing
    // on the network can send from a loopback address: the kernel's table never lists one.
    if (sender.isLoopback() && !mNeighbours.lists(sender))
        return true;
    return mNeighbours.linkAddressOf(sender).compare(mTargetMac, Qt::CaseInsensitive) == 0;
}

void DynamicSocketWrapper::takeCandidate(const QString &ip)
{
    if (!mCandidates.contains(ip))
        mCandidates.append(ip);
    // The address linked last time is taken at once; any other waits a moment for a second
    // host answering for the same MAC, so that neither is taken silently.
    if (ip == mLastIp) {
        onTimeoutForSettle();
        return;
    }
    if (!mSettleTimer->isActive())
        mSettleTimer->start();
}

void DynamicSocketWrapper::onTimeoutForSettle()
{
    mSettleTimer->stop();
    if (mMode != Searching || !mStationIp.isEmpty() || mCandidates.isEmpty())
        return;
    // One answer, also from another address than last time's: the station moved (a new lease).
    if (mCandidates.size() == 1) {
        linkTo(mCandidates.first());
        return;
    }
    const QString taken = mCandidates.contains(mLastIp) ? mLastIp : QString();
    tellContested(mCandidates, taken);
    if (!taken.isEmpty()) {
        linkTo(taken);
        return;
    }
    // Neither is known to be the station: the search goes on, and links once one answers alone.
    mCandidates.clear();
}

void DynamicSocketWrapper::linkTo(const QString &ip)
{
    mRetryTimer->stop();
    mSettleTimer->stop();
    mStationIp = ip;
    qInfo().noquote() << QStringLiteral("connect ") + endpoint(mStationIp);
    connectSocket(mStationIp);
}

void DynamicSocketWrapper::tellContested(const QStringList &ips, const QString &taken)
{
    qWarning().noquote() << QStringLiteral("several devices answer for the station ") + mTargetMac +
                                QStringLiteral(": ") + ips.join(QStringLiteral(", ")) +
                                (taken.isEmpty() ? QStringLiteral(", none linked")
                                                 : QStringLiteral(", linked: ") + taken);
    // Told once a connection: the search repeats every few seconds.
    if (mContestedTold)
        return;
    mContestedTold = true;
    const QString who = ips.join(QStringLiteral("、"));
    Q_EMIT report_error(
        taken.isEmpty()
            ? QStringLiteral("网络中有多台设备（%1）以数据基站的地址应答，无法确定哪一台是数据基站，暂不连接，请检查教室网络")
                  .arg(who)
            : QStringLiteral("网络中有多台设备（%1）以数据基站的地址应答，%2（%3），请检查教室网络")
                  .arg(who,
                       taken == mLastIp ? QStringLiteral("已连接上次连接的数据基站")
                                        : QStringLiteral("保持当前连接的数据基站"),
                       taken));
}

void DynamicSocketWrapper::onLinked()
{
    // Kept beside the station's MAC: the next search prefers this address when two answer.
    if (mStationIp.isEmpty() || mStationIp == mLastIp)
        return;
    mLastIp = mStationIp;
    if (!StationConfig::setLinkedIp(mTargetMac, mStationIp))
        qWarning() << "cannot write the station's address to r2208.conf";
}

void DynamicSocketWrapper::takeSearchReply(const QMap<QString, QString> &reply, const QHostAddress &sender)
{
    const QString senderIp = ipv4Text(sender);
    const QString name = reply.value(QStringLiteral("name"));
    if (reply.value(QStringLiteral("mac")) != mTargetMac) {
        qWarning().noquote() << QStringLiteral("find another device named: ") + peerText(name) +
                                    QStringLiteral(" ip: ") + senderIp + QStringLiteral(" while connect device");
        return;
    }
    // The reply's text is the sender's word; the link-layer address the kernel learned from
    // its frames is not. Only the configured station is linked to.
    if (isTheStation(sender)) {
        if (mStationIp.isEmpty())
            takeCandidate(senderIp);
        else if (senderIp != mStationIp)
            tellContested({mStationIp, senderIp}, mStationIp);
        return;
    }
    const QString linkMac = mNeighbours.linkAddressOf(sender);
    if (linkMac.isEmpty()) {
        // Not known yet: the next search's reply is looked at again.
        qWarning().noquote() << QStringLiteral("no link-layer address known for ") + senderIp +
                                    QStringLiteral(", its reply for the station is not taken");
        return;
    }
    qWarning().noquote() << QStringLiteral("device ") + senderIp + QStringLiteral(" of link-layer address ") +
                                linkMac + QStringLiteral(" answers for the station ") + mTargetMac +
                                QStringLiteral(": not linked");
    // The device named is the one of the other link-layer address, never by the IP address: that
    // can be the station's own, when forged ARP frames took it over.
    if (!mImpostorTold) {
        mImpostorTold = true;
        Q_EMIT report_error(
            QStringLiteral("网络中另一台设备（%1）冒充数据基站应答，已忽略，请检查教室网络").arg(linkMac));
    }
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
    if (senders) {
        const QString linkMac = mNeighbours.linkAddressOf(sender);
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
