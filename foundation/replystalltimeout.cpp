#include "foundation/replystalltimeout.h"

#include <QDebug>

ReplyStallTimeout::ReplyStallTimeout(QNetworkReply *reply, std::chrono::milliseconds stall)
    : QObject(reply), mReply(reply)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(stall);
    connect(&mTimer, &QTimer::timeout, this, &ReplyStallTimeout::onStalled);
    const auto moved = [this] { mTimer.start(); };
    connect(reply, &QNetworkReply::metaDataChanged, this, moved);
    connect(reply, &QNetworkReply::downloadProgress, this, moved);
    connect(reply, &QNetworkReply::uploadProgress, this, moved);
    connect(reply, &QNetworkReply::finished, &mTimer, &QTimer::stop);
    if (reply->isRunning())
        mTimer.start();
}

void ReplyStallTimeout::onStalled()
{
    if (!mReply->isRunning())
        return;
    mStalled = true;
    qWarning().noquote() << QStringLiteral("download stalled, abort ") +
                                mReply->request().url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    mReply->abort();
}
