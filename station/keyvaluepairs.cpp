#include "station/keyvaluepairs.h"

void parseKeyValuePairs(const QString &text, QMap<QString, QString> &out)
{
    forEachKeyValuePair(QStringRef(&text), [&out](const QStringRef &key, const QStringRef &value) {
        out.insert(key.toString(), value.toString());
    });
}

QString joinKeyValuePairs(const QList<QPair<QString, QString>> &pairs)
{
    QString text;
    for (const auto &pair : pairs) {
        if (pair.second.contains(QLatin1Char('&')) || pair.second.contains(QLatin1Char('=')))
            return QString();
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += pair.first + QLatin1Char('=') + pair.second;
    }
    return text;
}
