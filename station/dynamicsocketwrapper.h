#pragma once

#include "platform/neighbourtable.h"
#include "station/tcpdevice.h"

#include <QMap>
#include <QStringList>

class QHostAddress;
class QUdpSocket;

// The station on the local network: found by a UDP broadcast search (all stations for a scan,
// the one with the stored MAC address for a connection), then reached over TCP. A reply for the
// station is taken only from the host whose link-layer address is the station's (as the neighbour
// table given to it says). A lost link leads to a new search by MAC, so a station that changed its
// address is found again. Two hosts answering for the station's MAC are told to the teacher; the
// one linked last time is taken, or none.
class DynamicSocketWrapper : public TcpDevice
{
    Q_OBJECT
public:
    static constexpr quint16 kSearchPort = 9879;
    static constexpr int kScanDuration = 30000;
    static constexpr int kRetryInterval = 2000;
    // How long the first answer for the station waits for a second one, unless it comes from
    // the address linked last time.
    static constexpr int kSettleInterval = 1000;
    enum Mode { Idle = 0, Scanning = 1, Searching = 2 };

    explicit DynamicSocketWrapper(QObject *parent = nullptr,
                                  const NeighbourTable &neighbours = NeighbourTable());

    void setSearchPort(quint16 port) { mSearchPort = port; }
    void setScanDuration(int ms);
    void setRetryInterval(int ms);
    void setSettleInterval(int ms);
    int mode() const { return mMode; }
    // The address the station was found at in this search; empty until one was taken.
    QString stationIp() const { return mStationIp; }

    void startScan() override;
    void stopScan() override;
    // address: the station's MAC address.
    bool connectDevice(const QString &address) override;
    void disconnectDevice() override;
    bool send(const QByteArray &data) override;

    // One reply to the search or scan, as it came off the UDP socket.
    void takeDatagram(const QByteArray &data, const QHostAddress &sender, quint16 senderPort);

protected Q_SLOTS:
    void readPendingDatagrams();
    void onTimeoutForReconnect() override;
    void onTimeoutForScan();
    void onTimeoutForScanRetry();
    void onTimeoutForSettle();

private:
    void broadcast();
    void searchFor();
    void takeSearchReply(const QMap<QString, QString> &reply, const QHostAddress &sender);
    // Whether the sender is the configured station by the link-layer address its frames carry.
    bool isTheStation(const QHostAddress &sender) const;
    void takeCandidate(const QString &ip);
    void linkTo(const QString &ip);
    void tellContested(const QStringList &ips, const QString &taken);
    void onLinked();
    void takeScanReply(const QMap<QString, QString> &reply, const QHostAddress &sender);

    NeighbourTable mNeighbours;
    QUdpSocket *mUdpSocket = nullptr;
    QTimer *mScanTimer = nullptr;
    QTimer *mRetryTimer = nullptr;
    QTimer *mSettleTimer = nullptr;
    int mMode = Idle;
    QString mTargetMac;
    QString mStationIp;
    // Whether the teacher was told of a device answering for the station, since connectDevice().
    bool mImpostorTold = false;
    // The addresses that answered for the station's MAC with its link-layer address, in this
    // search; whether the teacher was told of two, since connectDevice().
    QStringList mCandidates;
    bool mContestedTold = false;
    // The station's address when it was last linked, from r2208.conf.
    QString mLastIp;
    QMap<QString, QString> mFound;
    quint16 mSearchPort = kSearchPort;
};
