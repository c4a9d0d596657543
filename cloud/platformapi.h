#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The small pieces of the school platform's wire format that every request family shares:
// reading the reply's "code" and loosely typed fields, and encoding request parameters.

// The result code of a reply's "code": a whole JSON number is its value; a text is read as a
// decimal integer; anything else (a fraction, a text that is not a number, absent, null, a
// boolean, an array or an object) is -1, which no request treats as success.
int readReplyCode(const QJsonValue &value);

// A number (whole, within int) or a decimal text as int; anything else 0.
int jsonInt(const QJsonValue &value);
// Strictly a whole JSON number within int; anything else (a text, a fraction, absent, null) is
// `fallback`. For replies whose numbers the platform always sends as numbers.
int jsonWholeInt(const QJsonValue &value, int fallback = 0);
// A text as it is, a number in decimal, anything else "".
QString jsonText(const QJsonValue &value);
QList<int> jsonIntList(const QJsonValue &array);
QStringList jsonTextList(const QJsonValue &array);

// One request parameter: name and plain value.
using PlatformParam = QPair<QString, QString>;
using PlatformParams = QList<PlatformParam>;

// "name=value&name=value" in order, names and values percent-encoded as
// application/x-www-form-urlencoded asks ("&", "=", "+", "%", blanks and non-ASCII escaped;
// letters, digits and "-._~" kept).
QByteArray encodeParams(const PlatformParams &params);

// `text` as a JSON string literal, quotes included: quote, backslash and every control
// character escaped, everything else kept.
QString jsonQuoted(const QString &text);

// A reply's body as text for the log, cut to its first KiB (with the full size after the cut):
// a broken or hostile reply can be megabytes of anything.
QString replyExcerpt(const QByteArray &body);
