#pragma once

// Ports on 127.0.0.1 that nothing uses at the moment, and the phone's command server started
// there, for the tests of the phone's servers.

#include "remote/msgserver.h"

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>

inline quint16 freeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress) ? probe.localPort() : 0;
}

// What the discovery server on `port` answers a phone's search ("vesmal"); empty when nothing
// answered within ten seconds.
inline QByteArray discoveryAnswer(quint16 port)
{
    QUdpSocket phone;
    if (!phone.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return {};
    phone.writeDatagram(QByteArray("vesmal"), QHostAddress::LocalHost, port);
    if (!phone.waitForReadyRead(10000))
        return {};
    return phone.receiveDatagram().data();
}

// Starts the server on 127.0.0.1 with twenty ports to try from a free one on; the port it bound,
// 0 when it found none.
inline quint16 startOnLoopback(MsgServer &server)
{
    server.setListenAddress(QHostAddress::LocalHost);
    const quint16 first = freeTcpPort();
    if (first == 0 || first >= 65000)
        return 0;
    server.setPortRange(first, quint16(first + 20));
    server.start();
    const quint16 bound = server.boundPort();
    return bound >= first ? bound : 0;
}
