#pragma once

#include <QNetworkCookieJar>
#include <QString>
#include <QUrl>

// The cookie jar of the cloud client's network manager. The platform's session cookie stands for
// the teacher's login, so it goes to the platform alone: the scheme, host and port of its base
// URL. Cookies are taken only from there too, so another server (even another port of the same
// host, which cookies themselves do not tell apart) can neither receive the session nor plant a
// cookie that would then travel to the platform. A badge picture, a courseware file or a
// redirect that leads elsewhere is fetched without cookies.
class PlatformCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    PlatformCookieJar(const QUrl &platform, QObject *parent = nullptr);

    // Whether url is on the platform: the same scheme, host and port (a missing port counting as
    // its scheme's default).
    bool isPlatform(const QUrl &url) const;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;

private:
    QString mScheme;
    QString mHost;
    int mPort = -1;
};
