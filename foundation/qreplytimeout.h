#pragma once

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

#include <chrono>

// Guards one network reply: aborts it when it has not finished in time and remembers that it
// did, so the reply's handler can tell a time-out from any other failure. The guard is a child
// of the reply and goes with it; it relays the reply's signals so handlers connect to it alone.
class QReplyTimeout : public QObject
{
    Q_OBJECT
public:
    QReplyTimeout(QNetworkReply *reply, int seconds);
    // The same with a finer clock, for callers whose time-out is configurable.
    QReplyTimeout(QNetworkReply *reply, std::chrono::milliseconds timeout);

    bool isTimeout() const { return mTimeout; }
    QNetworkReply *reply() const { return mReply; }
    QNetworkReply::NetworkError error() const { return mReply->error(); }
    QVariant attribute(QNetworkRequest::Attribute code) const { return mReply->attribute(code); }
    QByteArray readAll() { return mReply->readAll(); }

Q_SIGNALS:
    void readyRead();
    void finished();
    void error(QNetworkReply::NetworkError code);

public Q_SLOTS:
    void onTimeout();
    void onReadyRead();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

private:
    QNetworkReply *mReply;
    bool mTimeout = false;
};
