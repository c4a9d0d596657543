#include "courseware/boardcontentapi.h"

#include "foundation/serverconfig.h"

QString BoardContentApi::baseUrl()
{
    QString base = ServerConfig::rawValue(ServerConfig::kBaseUrl).trimmed();
    if (base.isEmpty())
        return QString();
    return base.replace(QStringLiteral("quindo/client"), QStringLiteral("ad/cmd"));
}

QUrl BoardContentApi::requestUrl(const QString &groupId)
{
    const QString base = baseUrl();
    if (base.isEmpty())
        return QUrl();
    // The id is percent-encoded like every value the program sends to the platform: a plain id
    // goes out as it is, one holding "&" or "#" cannot add to or cut the query.
    return QUrl(base + QStringLiteral("/orvixboard.htm?version=1&source=pc&groupId=") +
                QString::fromLatin1(QUrl::toPercentEncoding(groupId)));
}
