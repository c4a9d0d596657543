#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QTimer>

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
    if (reply->isRunning())
        QTimer::singleShot(timeout, this, &QReplyTimeout::onTimeout);
}

void QReplyTimeout::onTimeout()
{
    mTimeout = true;
    if (mReply->isRunning()) {
        // Without the query: a login request carries the credential there.
        const QUrl url = mReply->request().url();
        qDebug().noquote() << QStringLiteral("request is timeout, abort ") +
                                  url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        mReply->abort();
    }
}

void QReplyTimeout::onReadyRead()
{
    Q_EMIT readyRead();
}

void QReplyTimeout::onFinished()
{
    Q_EMIT finished();
}

void QReplyTimeout::onError(QNetworkReply::NetworkError code)
{
    Q_EMIT error(code);
}
