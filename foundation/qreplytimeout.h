#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

#include <chrono>

// Guards one network reply: aborts it when it has not finished in time and remembers that it
// did, so the reply's handler can tell a time-out from any other failure. The guard is a child
// of the reply and goes with it; it relays the reply's signals so handlers connect to it alone.
//
// With a body bound (setMaxBodySize) the guard also takes the body in as it arrives, so a reply
// cannot grow past the bound in memory, and knows how much of it came: a body shorter than the
// length its answer announced was cut off on its way.
class QReplyTimeout : public QObject
{
    Q_OBJECT
public:
    QReplyTimeout(QNetworkReply *reply, int seconds);
    // The same with a finer clock, for callers whose time-out is configurable; zero: no time
    // limit, for a reply guarded only for its body bound.
    QReplyTimeout(QNetworkReply *reply, std::chrono::milliseconds timeout);

    // Past maxBytes of body, or as soon as the answer announces more, the reply is aborted and
    // isTooLarge() is true. Set it at once after sending, before the reply has delivered
    // anything. 0 (the default): no bound, and the body stays in the reply until read.
    void setMaxBodySize(qint64 maxBytes);

    bool isTimeout() const { return mTimeout; }
    bool isTooLarge() const { return mTooLarge; }
    // The body that arrived is shorter than the Content-Length of its answer. Known for certain
    // once the body has been read: at finished() with a body bound, else after readAll().
    bool isIncomplete() const;
    QNetworkReply *reply() const { return mReply; }
    QNetworkReply::NetworkError error() const { return mReply->error(); }
    QVariant attribute(QNetworkRequest::Attribute code) const { return mReply->attribute(code); }
    // The body not read yet (with a body bound: everything gathered so far, then the rest).
    QByteArray readAll();
    // The same without taking it, for a look into the log.
    QByteArray peekAll() const;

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
    void onMetaDataChanged();
    void gather();
    void refuseBody(qint64 bytes);

    QNetworkReply *mReply;
    bool mTimeout = false;
    qint64 mMaxBody = 0;
    bool mTooLarge = false;
    // The body gathered so far, in the pieces it came in: one block grown as it arrives would
    // need room for twice its size each time it moves.
    QList<QByteArray> mPieces;
    qint64 mGathered = 0;
    // Body bytes handed out or gathered.
    qint64 mReceived = 0;
};
