#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The texts a phone sends, as the route server and its handlers read them: form bodies decoded,
// header lines split, the teacher's password kept out of every echo and log line, and what a log
// line or an echo carries of a peer's text.
class PhoneForm
{
public:
    // Splits a header line at the item separator, then each item at the key separator: an item
    // with a key and a value adds both, trimmed; a later key replaces an earlier one.
    static QMap<QString, QString> parseHeaderFields(const QString &line, const QString &itemSeparator,
                                                    const QString &keySeparator);
    // A form body: split at "&" and each piece at its first "=", then each key and value decoded
    // ("+" as a blank, then percent escapes, then UTF-8), so that an encoded "&" or "=" stays in
    // its value; pieces without "=" are skipped; later keys win. A body without an "=" of its own
    // (its separators encoded too) is decoded whole first, then split. *decoded: the whole body
    // decoded.
    static QMap<QString, QString> decodeFormBody(const QByteArray &body, QString *decoded = nullptr);
    // Whether a body carries the teacher's password; such a body is never logged or echoed as is.
    static bool holdsPassword(const QByteArray &body);
    // The body text of an echo: `text` itself, or for a body with the password, its decoded form
    // with everything from the password's value on masked.
    static QString echoBody(const QByteArray &body, const QString &text);
    // What an echo or a log line carries of a body (or of text taken from one): its first KiB,
    // cut before a character that the bound would split.
    static QString excerpt(const QByteArray &utf8);
    // A phone's text as a log line carries it: its first KiB, with control characters escaped so
    // that it stays on its line and cannot forge another.
    static QString logText(const QByteArray &utf8);
    static QString logText(const QString &text);

    static constexpr qint64 kExcerptBytes = 1024;
};
