#include "rawhttpclient.h"

#include "platform/httpsession.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QUrl>

bool RawHttpClient::connectTo(quint16 port, const QHostAddress &from)
{
    if (!from.isNull() && !mSocket.bind(from))
        return false;
    mSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    mSocket.connectToHost(QHostAddress::LocalHost, port);
    return mSocket.waitForConnected(15000);
}

void RawHttpClient::send(const QByteArray &bytes)
{
    mSocket.write(bytes);
    while (mSocket.bytesToWrite() > 0 && mSocket.waitForBytesWritten(15000)) {
    }
}

void RawHttpClient::sendByteByByte(const QByteArray &bytes)
{
    for (char byte : bytes)
        send(QByteArray(1, byte));
}

QByteArray RawHttpClient::readReply(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int headEnd = mBuffer.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            int length = 0;
            for (const QByteArray &line : mBuffer.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            }
            const int total = headEnd + 4 + length;
            if (mBuffer.size() >= total) {
                const QByteArray reply = mBuffer.left(total);
                mBuffer.remove(0, total);
                return reply;
            }
        }
        if (deadline.hasExpired() || mSocket.state() != QAbstractSocket::ConnectedState)
            return QByteArray();
        if (mSocket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            mBuffer += mSocket.readAll();
        mBuffer += mSocket.readAll();
    }
}

bool RawHttpClient::waitForClosed(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (mSocket.state() != QAbstractSocket::UnconnectedState) {
        if (deadline.hasExpired())
            return false;
        mSocket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        mBuffer += mSocket.readAll();
    }
    mBuffer += mSocket.readAll();
    return true;
}

QByteArray RawHttpClient::exchange(quint16 port, const QByteArray &request, const QHostAddress &from)
{
    RawHttpClient client;
    if (!client.connectTo(port, from))
        return QByteArray();
    client.send(request);
    return client.readReply();
}

QByteArray expectedHead(int status, const QByteArray &contentType, int contentLength)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpSession::reasonPhrase(status) +
           "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(contentLength) +
           "\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Headers: "
           "Content-Type,X-Requested-With\r\n\r\n";
}

QByteArray expectedTextReply(int status, const QByteArray &text)
{
    return expectedHead(status, "text/plain;charset=UTF-8", text.size()) + text;
}

namespace PhoneRequest {

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

QByteArray form(const QByteArray &target, const QByteArray &body)
{
    return "POST " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray pct(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace PhoneRequest
