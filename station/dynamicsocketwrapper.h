#pragma once

#include "station/tcpdevice.h"

#include <QMap>

class QHostAddress;
class QUdpSocket;

// The station on the local network: found by a UDP broadcast search (all stations for a scan,
// the one with the stored MAC address for a connection), then reached over TCP. A reply for the
// station is taken only from the host whose link-layer address is the station's. A lost link
// leads to a new search by MAC, so a station that changed its address is found again.
class DynamicSocketWrapper : public TcpDevice
{
    Q_OBJECT
public:
    static constexpr quint16 kSearchPort = 9879;
    static constexpr int kScanDuration = 30000;
    static constexpr int kRetryInterval = 2000;
    enum Mode { Idle = 0, Scanning = 1, Searching = 2 };

    explicit DynamicSocketWrapper(QObject *parent = nullptr);

    void setSearchPort(quint16 port) { mSearchPort = port; }
    void setScanDuration(int ms);
    void setRetryInterval(int ms);
    int mode() const { return mMode; }

    void startScan() override;
    void stopScan() override;
    // address: the station's MAC address.
    bool connectDevice(const QString &address) override;
    void disconnectDevice() override;
    bool send(const QByteArray &data) override;

protected Q_SLOTS:
    void readPendingDatagrams();
    void onTimeoutForReconnect() override;
    void onTimeoutForScan();
    void onTimeoutForScanRetry();

private:
    void broadcast();
    void searchFor();
    void takeSearchReply(const QMap<QString, QString> &reply, const QHostAddress &sender);
    // Whether the sender is the configured station by the link-layer address its frames carry.
    bool isTheStation(const QHostAddress &sender) const;
    void takeScanReply(const QMap<QString, QString> &reply, const QHostAddress &sender);

    QUdpSocket *mUdpSocket = nullptr;
    QTimer *mScanTimer = nullptr;
    QTimer *mRetryTimer = nullptr;
    int mMode = Idle;
    QString mTargetMac;
    QString mStationIp;
    // Whether the teacher was told of a device answering for the station, since connectDevice().
    bool mImpostorTold = false;
    QMap<QString, QString> mFound;
    quint16 mSearchPort = kSearchPort;
};
