/*
 * Builds a request's URL, passes it to the client's connection and judges how the finished reply's
 * transfer ended. Base URLs, connection, clock and settings are read through mClient at each call,
 * so nothing is cached here. takeReply() hands over to PlatMgr::takeSharedReply(), which reads the
 * body and then comes back to checkTransfer().
 */
#include "cloud/platformarea.h"

#include "cloud/platformconnection.h"
#include "cloud/platmgr.h"
#include "foundation/qreplytimeout.h"
#include "foundation/settings.h"

#include <QDebug>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <limits>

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
    // Joined as it stands: the path brings its own leading slash, as in "/logout.htm", and is not
    // percent-encoded here.
    text += path;
    if (!query.isEmpty())
        text += QLatin1Char('?') + QString::fromLatin1(encodeParams(query));
    return text;
}

QReplyTimeout *PlatformArea::sendGet(const QString &url, ReplyHandler handler)
{
    return mClient.mConnection->send(QUrl(url, QUrl::TolerantMode), false, QByteArray(), std::move(handler));
}

QReplyTimeout *PlatformArea::sendPost(const QString &url, const QByteArray &form, ReplyHandler handler)
{
    return mClient.mConnection->send(QUrl(url, QUrl::TolerantMode), true, form, std::move(handler));
}

PlatformArea::Transfer PlatformArea::checkTransfer(QReplyTimeout *guard, const QString &name)
{
    const QString prefix = (name.isEmpty() ? QStringLiteral("reply") : name) + QLatin1Char(' ');
    const QVariant statusAttribute = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const QNetworkReply::NetworkError error = guard->error();
    // The network layer reports an HTTP error status as an error of its own; below 200 are the
    // errors of the connection itself.
    const bool statusError =
        statusAttribute.isValid() && status >= 400 && (error == QNetworkReply::NoError || int(error) >= 200);
    // Comes before the error test, so an oversized reply is Broken whatever error or status it
    // also carries.
    if (guard->isTooLarge())
        return Transfer::Broken;
    // A 404 reported as ContentNotFoundError (203) passes here and ends as HttpError; a 500 whose
    // connection closed early with RemoteHostClosedError (2) is Broken.
    if (error != QNetworkReply::NoError && !statusError) {
        qWarning().noquote().nospace() << prefix << "failed: " << guard->reply()->errorString();
        return Transfer::Broken;
    }
    // Settled before the status is judged, so a cut-off 200 never counts as Whole.
    if (guard->isIncomplete()) {
        qWarning().noquote().nospace()
            << prefix << "failed, cut off: fewer than the "
            << guard->reply()->header(QNetworkRequest::ContentLengthHeader).toLongLong()
            << " bytes announced";
        return Transfer::Broken;
    }
    // A reply without an HTTP status has nothing more to check once it ended without an error.
    if (!statusAttribute.isValid() || (status >= 200 && status < 300))
        return Transfer::Whole;
    qWarning().noquote().nospace() << prefix << "failed, HTTP status " << status;
    // A redirect that was not followed is no answer at all.
    return status >= 400 ? Transfer::HttpError : Transfer::Broken;
}

bool PlatformArea::outcomeUncertain() const
{
    return mClient.outcomeUncertain();
}

QString PlatformArea::httpErrorText(QReplyTimeout *guard)
{
    return QStringLiteral("服务器错误(HTTP %1)")
        .arg(guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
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

// The product is formed in 64 bits before the clamp: 0 gives 1000, and 3,000,000 s gives
// 2,147,483,647 ms instead of wrapping to a negative int.
int PlatformArea::intervalMs(qint64 seconds)
{
    return int(qBound<qint64>(1000, seconds * 1000, std::numeric_limits<int>::max()));
}

// The timer comes back stopped and belongs to `parent`; the caller connects and starts it.
QTimer *PlatformArea::newTimer(QObject *parent, const char *name, int intervalMs)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    return timer;
}

// A group id that is not a number also gives 0, and login() then leaves the class out of its
// query.
int PlatformArea::configuredClassId() const
{
    return mClient.settings().groupId().trimmed().toInt();
}

// More than a test: a session-invalid code can log the client out and emit session_invalid()
// before this returns.
bool PlatformArea::checkSessionInvalid(int code)
{
    return mClient.checkSessionInvalid(code);
}
