#pragma once

#include "foundation/httpresponseparser.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

class QNetworkCookieJar;

// One HTTP/1.1 request and its answer on a connection of its own (closed after the answer),
// with the answer read by HttpResponseParser: the reply finishes without error only when the
// whole answer has arrived by its framing. A connection that ends before that finishes it with
// RemoteHostClosedError, whatever part of the body came. Like Qt's replies it sets the status
// code, reason, header fields and redirect target, keeps the body of an error status readable,
// reports an error status as the matching NetworkError at the end, takes the request's cookies
// from the manager's jar and stores those of the answer there. Over HTTPS the connection uses
// the request's TLS configuration (certificate and host name checked as it says).
class HttpReply : public QNetworkReply
{
    Q_OBJECT
public:
    HttpReply(QNetworkAccessManager *manager, QNetworkAccessManager::Operation operation,
              const QNetworkRequest &request, const QByteArray &body);
    ~HttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override;

    // The error an HTTP status stands for, as Qt's own replies report it; NoError below 400.
    static NetworkError statusError(int status);

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void start();
    void sendRequest();
    QByteArray requestHead() const;
    void readIncoming();
    void takeHeaders();
    void onConnectionEnded();
    void onSocketError(QAbstractSocket::SocketError error);
    void finishWhole();
    void finishWithError(NetworkError error, const QString &text);
    void stopSocket();

    QPointer<QNetworkCookieJar> mJar;
    QByteArray mOutgoing;
    QAbstractSocket *mSocket = nullptr;
    HttpResponseParser mParser;
    // Body bytes received and not read yet.
    QByteArray mBody;
    qint64 mReceived = 0;
    bool mHeadersTaken = false;
    bool mDone = false;
};
