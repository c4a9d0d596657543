#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QTimer>

namespace {
// How much of a bounded body the network layer may hold before the guard has taken it in; the
// network thread waits for room instead of queueing the whole answer in memory.
constexpr qint64 kBoundedReadBuffer = 1024 * 1024;

// Without the query: a login request carries the credential there.
QString replyUrlForLog(const QNetworkReply *reply)
{
    return reply->request().url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}
} // namespace

QReplyTimeout::QReplyTimeout(QNetworkReply *reply, int seconds)
    : QReplyTimeout(reply, std::chrono::milliseconds(qint64(seconds) * 1000))
{
}

QReplyTimeout::QReplyTimeout(QNetworkReply *reply, std::chrono::milliseconds timeout)
    : QObject(reply), mReply(reply)
{
    connect(reply, &QNetworkReply::finished, this, &QReplyTimeout::onFinished);
    connect(reply, &QNetworkReply::readyRead, this, &QReplyTimeout::onReadyRead);
    connect(reply, &QNetworkReply::errorOccurred, this, &QReplyTimeout::onError);
    // The timer belongs to the guard, so a reply deleted early takes its pending time-out along.
    if (reply->isRunning() && timeout.count() > 0)
        QTimer::singleShot(timeout, this, &QReplyTimeout::onTimeout);
}

void QReplyTimeout::setMaxBodySize(qint64 maxBytes)
{
    if (mMaxBody > 0 || maxBytes <= 0)
        return;
    mMaxBody = maxBytes;
    mReply->setReadBufferSize(kBoundedReadBuffer);
    connect(mReply, &QNetworkReply::metaDataChanged, this, &QReplyTimeout::onMetaDataChanged);
}

bool QReplyTimeout::isIncomplete() const
{
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && mReceived < length.toLongLong();
}

QByteArray QReplyTimeout::readAll()
{
    QByteArray rest;
    if (!mTooLarge && mReply->isOpen()) {
        rest = mReply->readAll();
        mReceived += rest.size();
    }
    if (mPieces.isEmpty())
        return rest;
    QByteArray body;
    body.reserve(int(mGathered + rest.size()));
    for (QByteArray &piece : mPieces) {
        body += piece;
        piece.clear();
    }
    body += rest;
    mPieces.clear();
    mGathered = 0;
    return body;
}

QByteArray QReplyTimeout::peekAll() const
{
    QByteArray body;
    for (const QByteArray &piece : mPieces)
        body += piece;
    if (!mTooLarge && mReply->isOpen())
        body += mReply->peek(mReply->bytesAvailable());
    return body;
}

void QReplyTimeout::onTimeout()
{
    mTimeout = true;
    if (mReply->isRunning()) {
        qDebug().noquote() << QStringLiteral("request is timeout, abort ") + replyUrlForLog(mReply);
        mReply->abort();
    }
}

void QReplyTimeout::onMetaDataChanged()
{
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > mMaxBody)
        refuseBody(length.toLongLong());
}

void QReplyTimeout::gather()
{
    if (mTooLarge || !mReply->isOpen())
        return;
    const QByteArray data = mReply->readAll();
    if (data.isEmpty())
        return;
    if (mGathered + data.size() > mMaxBody) {
        refuseBody(mGathered + data.size());
        return;
    }
    mPieces.append(data);
    mGathered += data.size();
    mReceived += data.size();
}

void QReplyTimeout::refuseBody(qint64 bytes)
{
    if (mTooLarge)
        return;
    mTooLarge = true;
    mPieces.clear();
    mGathered = 0;
    qWarning().noquote() << QStringLiteral("reply larger than %1 bytes (%2 so far or announced), abort ")
                                    .arg(mMaxBody)
                                    .arg(bytes) +
                                replyUrlForLog(mReply);
    // Aborting finishes the reply, so the handler learns of it through finished() as of any
    // other end.
    if (mReply->isRunning())
        mReply->abort();
}

void QReplyTimeout::onReadyRead()
{
    if (mMaxBody > 0)
        gather();
    if (!mTooLarge)
        Q_EMIT readyRead();
}

void QReplyTimeout::onFinished()
{
    if (mMaxBody > 0)
        gather();
    Q_EMIT finished();
}

void QReplyTimeout::onError(QNetworkReply::NetworkError code)
{
    Q_EMIT error(code);
}
