#include "cloud/platformapi.h"

#include "cloud/replycode.h"

#include <QJsonArray>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

bool wholeInt(double d)
{
    return std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
           d <= std::numeric_limits<int>::max();
}

} // namespace

int readReplyCode(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        return wholeInt(d) ? int(d) : ReplyCode::BadReply;
    }
    if (value.isString()) {
        // A code the platform wrote as text that is not a number is not a success.
        bool ok = false;
        const int code = value.toString().trimmed().toInt(&ok, 10);
        return ok ? code : ReplyCode::BadReply;
    }
    return ReplyCode::BadReply;
}

int jsonInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        return wholeInt(d) ? int(d) : 0;
    }
    if (value.isString())
        return value.toString().trimmed().toInt();
    return 0;
}

int jsonWholeInt(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    return wholeInt(d) ? int(d) : fallback;
}

QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.007199254740992e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return QString();
}

QList<int> jsonIntList(const QJsonValue &array)
{
    QList<int> list;
    for (const QJsonValue &v : array.toArray())
        list.append(jsonInt(v));
    return list;
}

QStringList jsonTextList(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue &v : array.toArray())
        list.append(jsonText(v));
    return list;
}

QByteArray encodeParams(const PlatformParams &params)
{
    QByteArray out;
    for (const PlatformParam &p : params) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(p.first) + '=' + QUrl::toPercentEncoding(p.second);
    }
    return out;
}

QString jsonQuoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString replyExcerpt(const QByteArray &body)
{
    constexpr int kExcerptBytes = 1024;
    if (body.size() <= kExcerptBytes)
        return QString::fromUtf8(body);
    return QString::fromUtf8(body.left(kExcerptBytes)) + QStringLiteral("... (%1 bytes)").arg(body.size());
}
