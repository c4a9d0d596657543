#pragma once

#include <QString>
#include <QUrl>

// Which redirects a download follows: at most kMaxRedirects for one download (those the network
// manager followed on its own count too), never from HTTPS down to plain HTTP, only to HTTP or
// HTTPS, and a relative target taken relative to the URL that answered with it.
class RedirectRule
{
public:
    static constexpr int kMaxRedirects = 5;

    // The URL to request next after `answered` redirected to `location`, `followed` redirects
    // having been followed already; an empty URL when the redirect must not be followed, with
    // the reason in *why.
    static QUrl next(const QUrl &answered, const QUrl &location, int followed, QString *why = nullptr);
};
