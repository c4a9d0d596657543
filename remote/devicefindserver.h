#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class PcClass;

class QUdpSocket;

// Lets the teacher's phone find this PC on the LAN: a datagram holding exactly "vesmal" sent to
// UDP port 7755 is answered, to its sender, with the configured class and the port of the phone
// command server. The class is the PC's (PcClass), read at the start and told at every change.
//
// Lives on a thread of its own: the creator moves it there and emits signal_start(), so the socket
// is made and bound on that thread. Every slot runs there too; callers on other threads reach
// setInstallInfo and setServerPort through queued calls, so an answer never reads the class while
// it is being changed.
class DeviceFindServer : public QObject
{
    Q_OBJECT
public:
    explicit DeviceFindServer(const PcClass &pcClass, QObject *parent = nullptr);

    // Where the server listens: any IPv4 address and port 7755 unless changed before the start.
    void setBindAddress(const QHostAddress &address);
    void setBindPort(quint16 port);

    // Exactly the six bytes of the search word: no terminator, nothing else, lower case.
    static bool isSearch(const QByteArray &payload);
    // "VESMAL:name=<name>&groupId=<id>&port=<port>" in UTF-8. Nothing is escaped: the phone splits
    // the text itself, and its app expects the values as they stand.
    static QByteArray answerFor(const QString &name, const QString &groupId, int port);

Q_SIGNALS:
    void signal_start();
    void start_result(bool bound);
    void class_name_changed(const QString &name);
    // A search from this address was answered: the phone's first exchange with the PC.
    void answered(const QString &address);

public Q_SLOTS:
    // The PC's class as it now is (its owner has stored it).
    void setInstallInfo(const QString &name, const QString &groupId);
    void onSignalStart();
    void readPendingDatagrams();
    void setServerPort(int port);

private:
    const PcClass &mPcClass;
    QUdpSocket *mSocket = nullptr;
    QString mClassName;
    QString mGroupId;
    int mServerPort = 8792;
    QHostAddress mBindAddress{QHostAddress::AnyIPv4};
    quint16 mBindPort = 7755;
};
