/*
 * Ties a cookie jar to the one origin taken from the constructor's URL: reading and storing both
 * pass isPlatform() before QNetworkCookieJar applies its own domain and path rules.
 */
#include "cloud/platformcookiejar.h"

#include <QDebug>
#include <QNetworkCookie>

namespace {

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

PlatformCookieJar::PlatformCookieJar(const QUrl &platform, QObject *parent)
    : QNetworkCookieJar(parent), mScheme(platform.scheme().toLower()), mHost(platform.host().toLower()),
      mPort(portOf(platform))
{
}

bool PlatformCookieJar::isPlatform(const QUrl &url) const
{
    // Without the empty-host test, a jar made from an empty URL would match other URLs that have
    // no scheme or host.
    return !mHost.isEmpty() && url.scheme().toLower() == mScheme && url.host().toLower() == mHost &&
           portOf(url) == mPort;
}

QList<QNetworkCookie> PlatformCookieJar::cookiesForUrl(const QUrl &url) const
{
    if (!isPlatform(url))
        return {};
    return QNetworkCookieJar::cookiesForUrl(url);
}

bool PlatformCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    if (!isPlatform(url)) {
        if (!cookieList.isEmpty()) {
            qInfo().noquote() << QStringLiteral("cookies of another server not kept: ") +
                                     url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo |
                                                  QUrl::RemovePath);
        }
        return false;
    }
    return QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
}
