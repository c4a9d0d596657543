#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

// A client that writes exactly the bytes it is given to 127.0.0.1 and reads replies as raw bytes,
// for tests that check the wire. It blocks the calling thread: the server under test runs its
// network and handlers on threads of its own.
class RawHttpClient
{
public:
    // From `from` (a loopback address standing for another host), any when null.
    bool connectTo(quint16 port, const QHostAddress &from = QHostAddress());
    void send(const QByteArray &bytes);
    // One write per byte, each on the wire before the next, so the server meets the request cut
    // at every position.
    void sendByteByByte(const QByteArray &bytes);
    // One reply: the head and as many body bytes as its Content-Length says; empty when the
    // connection closed or nothing complete came in time.
    QByteArray readReply(int timeoutMs = 15000);
    // Waits until the server has closed the connection; what came before the close is kept.
    bool waitForClosed(int timeoutMs = 15000);
    // Bytes received and not yet taken by readReply.
    QByteArray unread() const { return mBuffer; }
    bool isOpen() const { return mSocket.state() == QAbstractSocket::ConnectedState; }

    // Connects, sends and reads one reply.
    static QByteArray exchange(quint16 port, const QByteArray &request, const QHostAddress &from = QHostAddress());

private:
    QTcpSocket mSocket;
    QByteArray mBuffer;
};

// Requests to 127.0.0.1 as the phone writes them.
namespace PhoneRequest {
QByteArray get(const QByteArray &target);
// A form POST of the url-encoded body.
QByteArray form(const QByteArray &target, const QByteArray &body);
// The text percent-encoded, for a query or a form body.
QByteArray pct(const QString &text);
} // namespace PhoneRequest

// The head of every reply of the phone's server, spelled out.
QByteArray expectedHead(int status, const QByteArray &contentType, int contentLength);
QByteArray expectedTextReply(int status, const QByteArray &text);
