#include "remote/phoneform.h"

#include "common/peertext.h"

#include <QDebug>
#include <QStringList>

namespace {

const QLatin1String kRouterPasswordKey("userPasswd");
const QLatin1String kRouterPasswordMask("******");

// The decoded text with the password's value, and whatever follows it, masked: a password that
// held "&" or "=" goes on past the piece that the form split gives its key.
QString maskRouterPassword(const QString &text)
{
    int offset = 0;
    const QStringList pieces = text.split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        const int equals = piece.indexOf(QLatin1Char('='));
        if (equals >= 0 && piece.left(equals).compare(kRouterPasswordKey, Qt::CaseInsensitive) == 0)
            return text.left(offset + equals + 1) + kRouterPasswordMask;
        offset += piece.size() + 1;
    }
    // The word stands somewhere else: nothing of such a body goes back.
    return kRouterPasswordMask;
}

} // namespace

QString PhoneForm::excerpt(const QByteArray &utf8)
{
    if (utf8.size() <= kExcerptBytes)
        return QString::fromUtf8(utf8);
    // Cut before a character whose bytes the bound would split.
    int end = int(kExcerptBytes);
    while (end > 0 && (uchar(utf8.at(end)) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(utf8.constData(), end);
}

QString PhoneForm::logText(const QByteArray &utf8)
{
    return peerText(excerpt(utf8));
}

QString PhoneForm::logText(const QString &text)
{
    return logText(text.toUtf8());
}

QMap<QString, QString> PhoneForm::parseHeaderFields(const QString &line, const QString &itemSeparator,
                                                    const QString &keySeparator)
{
    qInfo().noquote() << QStringLiteral("split : ") + logText(line);
    QMap<QString, QString> fields;
    const QStringList items = line.split(itemSeparator);
    for (const QString &item : items) {
        const QStringList parts = item.split(keySeparator);
        if (parts.size() >= 2)
            fields.insert(parts.at(0).trimmed(), parts.at(1).trimmed());
    }
    return fields;
}

QMap<QString, QString> PhoneForm::decodeFormBody(const QByteArray &body, QString *decoded)
{
    const auto decode = [](QByteArray bytes) {
        bytes.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
    };
    if (decoded)
        *decoded = decode(body);
    QMap<QString, QString> fields;
    // A body whose separators are themselves encoded (no "=" of its own) is read as the phone
    // has always had it read: decoded whole, then split.
    if (!body.contains('=')) {
        const QStringList pieces = decode(body).split(QLatin1Char('&'));
        for (const QString &piece : pieces) {
            const QStringList parts = piece.split(QLatin1Char('='));
            if (parts.size() >= 2)
                fields.insert(parts.at(0), parts.at(1));
        }
        return fields;
    }
    // Split first, then decode: an encoded "&" or "=" belongs to its value.
    for (const QByteArray &piece : body.split('&')) {
        const int equals = piece.indexOf('=');
        if (equals < 0)
            continue;
        fields.insert(decode(piece.left(equals)), decode(piece.mid(equals + 1)));
    }
    return fields;
}

bool PhoneForm::holdsPassword(const QByteArray &body)
{
    if (body.toLower().contains(QByteArray(kRouterPasswordKey.data()).toLower()))
        return true;
    QString decoded;
    decodeFormBody(body, &decoded);
    return decoded.contains(kRouterPasswordKey, Qt::CaseInsensitive);
}

QString PhoneForm::echoBody(const QByteArray &body, const QString &text)
{
    if (!holdsPassword(body))
        return text;
    QString decoded;
    decodeFormBody(body, &decoded);
    return maskRouterPassword(decoded);
}
