#include "foundation/redirectrule.h"

namespace {
QUrl refuseRedirect(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return QUrl();
}
} // namespace

QUrl RedirectRule::next(const QUrl &answered, const QUrl &location, int followed, QString *why)
{
    if (followed >= kMaxRedirects)
        return refuseRedirect(why, QStringLiteral("too many redirects"));
    if (location.isEmpty() || !location.isValid())
        return refuseRedirect(why, QStringLiteral("no redirect target"));
    const QUrl target = answered.resolved(location);
    const QString scheme = target.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refuseRedirect(why, QStringLiteral("redirect to an unsupported scheme"));
    if (answered.scheme() == QLatin1String("https") && scheme == QLatin1String("http"))
        return refuseRedirect(why, QStringLiteral("redirect from https to http"));
    if (target.host().isEmpty())
        return refuseRedirect(why, QStringLiteral("redirect without a host"));
    return target;
}
