#include "common/webaddress.h"

#include <QUrl>

bool isWebAddress(const QString &location)
{
    const QUrl url(location);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
