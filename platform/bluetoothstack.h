#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <memory>

// The Bluetooth calls of the station link: local radios, device inquiry, the service lookup
// that finds a station's RFCOMM channel, and the stream socket to it. The transport's threads
// call these concurrently, so implementations keep no unguarded state. Addresses are the text
// "xx:xx:xx:xx:xx:xx", lower case, most significant byte first. Sockets are plain descriptors;
// -1 means none.
class BluetoothStack
{
public:
    virtual ~BluetoothStack() = default;

    // The host's stack (BlueZ), shared by everything in the process.
    static std::shared_ptr<BluetoothStack> system();
    // Puts another stack in the host's place for everything that asks system() from now on
    // (tests script radios and stations with it); null restores the host's stack. A transport
    // made earlier keeps the stack it was made with.
    static void setSystem(std::shared_ptr<BluetoothStack> stack);

    // Whether the host has any Bluetooth radio at all.
    virtual bool hasRadio() = 0;
    // The local radios, in the order the host lists them.
    virtual QList<int> radios() = 0;
    // Whether the radio can be used for an inquiry now (its information reads and it is up).
    virtual bool radioReady(int radio) = 0;
    // A fresh inquiry on one radio lasting about units x 1.28 s; the addresses that answered.
    virtual QStringList inquire(int radio, int units) = 0;
    // The device's user-friendly name, empty when it cannot be read.
    virtual QString remoteName(int radio, const QString &address) = 0;

    // The RFCOMM channels of the device's service records of the given class, in the order the
    // device lists them. False when the lookup could not begin; error then holds the reason.
    virtual bool lookupChannels(const QString &address, const QUuid &serviceClass, QList<int> *channels,
                                QString *error) = 0;

    virtual bool isValidAddress(const QString &address) = 0;
    // A new RFCOMM stream socket, or -1.
    virtual int openSocket(QString *error) = 0;
    // Connects the socket to the channel of the device. Gives up (false) soon after cancel is set.
    virtual bool connectSocket(int socket, const QString &address, int channel,
                               const std::atomic_bool &cancel, QString *error) = 0;
    // Waits up to timeoutMs for data or an exceptional condition, like select(): -1 error,
    // 0 time-out, above 0 something happened (readable and/or exception set).
    virtual int wait(int socket, int timeoutMs, bool *readable, bool *exception, QString *error) = 0;
    // Up to size bytes; 0 when the peer closed the link, -1 on an error.
    virtual qint64 receive(int socket, char *buffer, qint64 size, QString *error) = 0;
    // Writes all bytes; the count written, -1 on an error.
    virtual qint64 send(int socket, const char *data, qint64 size, QString *error) = 0;
    virtual void closeSocket(int socket) = 0;
};
