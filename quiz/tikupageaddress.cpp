#include "quiz/tikupageaddress.h"

namespace TikuPageAddress {

QString previewUrl(const QString &paperUrl)
{
    int end = paperUrl.indexOf(QLatin1Char('#'));
    if (end < 0)
        end = paperUrl.size();
    const bool hasQuery = paperUrl.leftRef(end).contains(QLatin1Char('?'));
    QString url = paperUrl;
    url.insert(end, hasQuery ? QStringLiteral("&showAll=1") : QStringLiteral("?showAll=1"));
    return url;
}

QString compositionUrl(const QString &baseUrl)
{
    // The path begins at the first "/" after the authority ("scheme://host:port"), and ends at
    // the query or the fragment.
    const int scheme = baseUrl.indexOf(QLatin1String("://"));
    int pathStart = baseUrl.indexOf(QLatin1Char('/'), scheme < 0 ? 0 : scheme + 3);
    if (pathStart < 0)
        return baseUrl;
    int pathEnd = baseUrl.size();
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = baseUrl.indexOf(stop, pathStart);
        if (at >= 0 && at < pathEnd)
            pathEnd = at;
    }
    QString path = baseUrl.mid(pathStart, pathEnd - pathStart);
    path.replace(QLatin1String("/client"), QLatin1String("/query/school/tiku/exam/autogenerateexam.htm"));
    return baseUrl.left(pathStart) + path + baseUrl.mid(pathEnd);
}

} // namespace TikuPageAddress
