#include "cloud/platformarea.h"

#include "cloud/platmgr.h"

#include <QUrl>

QString PlatformArea::url(Base base, const QString &path, const PlatformParams &query) const
{
    QString text;
    switch (base) {
    case Base::Platform:
        text = mClient.baseUrl();
        break;
    case Base::CmdClient:
        text = mClient.cmdClientBaseUrl();
        break;
    case Base::Cmd:
        text = mClient.cmdBaseUrl();
        break;
    }
    text += path;
    if (!query.isEmpty())
        text += QLatin1Char('?') + QString::fromLatin1(encodeParams(query));
    return text;
}

QReplyTimeout *PlatformArea::sendGet(const QString &url, ReplyHandler handler)
{
    return mClient.sendRequest(QUrl(url, QUrl::TolerantMode), false, QByteArray(), std::move(handler), 0);
}

QReplyTimeout *PlatformArea::sendPost(const QString &url, const QByteArray &form, ReplyHandler handler)
{
    return mClient.sendRequest(QUrl(url, QUrl::TolerantMode), true, form, std::move(handler), 0);
}

bool PlatformArea::takeReply(QReplyTimeout *guard, const ReplyRules &rules, const ResultFn &result,
                             Reply *reply)
{
    return mClient.takeSharedReply(guard, rules, result, reply);
}

QDateTime PlatformArea::clock() const
{
    return mClient.mClock();
}
