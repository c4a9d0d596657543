#include "cloud/platformconnection.h"

#include "cloud/platformcookiejar.h"
#include "foundation/httpaccessmanager.h"
#include "foundation/networkrequest.h"
#include "foundation/qreplytimeout.h"
#include "foundation/redirectrule.h"
#include "foundation/serverconfig.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A URL for the log: the query may carry a credential or a key.
QString urlForLog(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

} // namespace

PlatformConnection::PlatformConnection(QObject &owner, const QString &baseUrl)
    : mOwner(owner), mBaseUrl(baseUrl),
      mReplyMaxBytes(ServerConfig::positiveNumber(ServerConfig::kReplyMaxBytes))
{
    mManager = newManager();
}

// Redirects are followed here, by hand: Qt's network layer would send a request's session cookie
// on to wherever a redirect points, whereas each hop asked anew takes its cookies from the jar,
// which hands them to the platform alone. The manager frames every answer itself, so a reply
// cut off on its way always ends as a network error.
QNetworkAccessManager *PlatformConnection::newManager()
{
    auto *manager = new HttpAccessManager(&mOwner);
    manager->setCookieJar(new PlatformCookieJar(QUrl(mBaseUrl, QUrl::TolerantMode), manager));
    QObject::connect(manager, &QNetworkAccessManager::finished, &mOwner,
                     [this](QNetworkReply *reply) { onRequestFinished(reply); });
    return manager;
}

// A manager replaced at logout still carries the logout request and perhaps other replies of the
// old session; it goes once the last of them has finished (each is guarded, so that happens).
void PlatformConnection::renewManager()
{
    QNetworkAccessManager *old = mManager;
    mManager = newManager();
    old->setProperty("retired", true);
    onRequestFinished(nullptr);
}

void PlatformConnection::onRequestFinished(QNetworkReply *reply)
{
    if (reply)
        reply->deleteLater();
    // Retired managers left without a running reply can go now.
    for (QNetworkAccessManager *manager :
         mOwner.findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!manager->property("retired").toBool())
            continue;
        bool running = false;
        for (QNetworkReply *r : manager->findChildren<QNetworkReply *>())
            running = running || (r != reply && r->isRunning());
        if (!running)
            manager->deleteLater();
    }
}

QReplyTimeout *PlatformConnection::send(const QUrl &url, bool post, const QByteArray &form,
                                        ReplyHandler handler, int redirects)
{
    NetworkRequest request(url);
    QNetworkReply *sent = nullptr;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        sent = mManager->post(request, form);
    } else {
        sent = mManager->get(request);
    }
    auto *guard = new QReplyTimeout(sent, mReplyTimeout);
    guard->setMaxBodySize(mReplyMaxBytes);
    QObject::connect(guard, &QReplyTimeout::finished, &mOwner, [this, guard, post, form, handler, redirects] {
        const QUrl next = redirectTarget(guard, redirects);
        if (!next.isEmpty()) {
            // As browsers do: 307 and 308 repeat the request as it was, the others fetch the
            // target.
            const int status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool again = post && (status == 307 || status == 308);
            send(next, again, again ? form : QByteArray(), handler, redirects + 1);
            return;
        }
        if (handler)
            runReplyHandler(guard, handler);
    });
    return guard;
}

QUrl PlatformConnection::redirectTarget(QReplyTimeout *guard, int redirects)
{
    if (guard->isTimeout() || guard->isTooLarge() ||
        !isRedirectStatus(guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
        return QUrl();
    const QUrl answered = guard->reply()->url();
    const QUrl location = guard->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    QString why;
    const QUrl next = RedirectRule::next(answered, location, redirects, &why);
    if (next.isEmpty()) {
        qWarning().noquote() << QStringLiteral("redirect not followed (") + why + QStringLiteral("): ") +
                                    urlForLog(answered);
        return QUrl();
    }
    qInfo().noquote() << urlForLog(answered) + QStringLiteral(" redirected to ") + urlForLog(next);
    return next;
}

// A logout renews the manager (and the cookie jar) of the session it ends, so an answer that comes
// through another manager than the current one belongs to an ended session. The flag is put back
// afterwards: a handler may open a dialog whose event loop runs other replies' handlers.
void PlatformConnection::runReplyHandler(QReplyTimeout *guard, const ReplyHandler &handler)
{
    const bool outer = mAnswerOfEndedSession;
    mAnswerOfEndedSession = guard->reply()->manager() != mManager;
    handler(guard);
    mAnswerOfEndedSession = outer;
}
