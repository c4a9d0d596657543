#include "shell/updatecheckapi.h"

#include "common/webaddress.h"
#include "foundation/jsontext.h"
#include "foundation/serverconfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace {

// A body that parses but is no object (an array, a number) is as unusable as one that does not.
QJsonObject updateAnswerObject(const QByteArray &body, QString *jsonError)
{
    QJsonParseError error;
    const QJsonDocument document = JsonText::parse(body, &error);
    if (error.error != QJsonParseError::NoError)
        *jsonError = error.errorString();
    else if (!document.isObject())
        *jsonError = QStringLiteral("not an object");
    else
        return document.object();
    return QJsonObject();
}

} // namespace

QString UpdateCheckApi::defaultUrl()
{
    // The version service lives on the school's platform server: the scheme, host and port of
    // the client API's address, with the service's own path. Without a platform (no address, or
    // one without a host) there is nothing to ask: the check fails.
    const QUrl base(ServerConfig::value(ServerConfig::kBaseUrl).trimmed());
    if (!base.isValid() || base.host().isEmpty())
        return QString();
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(QStringLiteral("/edu/quindo/client/appversion.htm"));
    url.setQuery(QStringLiteral("app=AnswerWindows"));
    return url.toString();
}

UpdateCheckApi::VersionUrlAnswer UpdateCheckApi::parseVersionUrl(const QByteArray &body)
{
    VersionUrlAnswer answer;
    const QJsonObject object = updateAnswerObject(body, &answer.jsonError);
    answer.code = object.value(QStringLiteral("code")).toInt();
    answer.msg = object.value(QStringLiteral("msg")).toString();
    answer.url = object.value(QStringLiteral("obj")).toObject().value(QStringLiteral("url")).toString();
    return answer;
}

bool UpdateCheckApi::parseVersionRecord(const QByteArray &body, VersionRecord *record, QString *jsonError)
{
    jsonError->clear();
    const QJsonObject object = updateAnswerObject(body, jsonError);
    if (!jsonError->isEmpty())
        return false;
    record->versionCode = object.value(QStringLiteral("version_code")).toInt();
    record->versionName = object.value(QStringLiteral("version_name")).toString();
    record->desc = object.value(QStringLiteral("desc")).toString();
    record->url = object.value(QStringLiteral("url")).toString();
    record->md5 = object.value(QStringLiteral("md5")).toString();
    record->cdnUrl = object.value(QStringLiteral("cdn_url")).toString();
    return true;
}

QString UpdateCheckApi::downloadAddress(const VersionRecord &record)
{
    return record.cdnUrl.isEmpty() ? record.url : record.cdnUrl;
}

bool UpdateCheckApi::isWebAddress(const QString &address)
{
    // The platform's text may carry white space around the address.
    return ::isWebAddress(address.trimmed());
}

QString UpdateCheckApi::releaseFileName(const QString &address)
{
    const int slash = address.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("answer_update.exe");
    return address.mid(slash + 1);
}
