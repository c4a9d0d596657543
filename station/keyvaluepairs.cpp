#include "station/keyvaluepairs.h"

void parseKeyValuePairs(const QString &text, QMap<QString, QString> &out)
{
    forEachKeyValuePair(QStringRef(&text), [&out](const QStringRef &key, const QStringRef &value) {
        out.insert(key.toString(), value.toString());
    });
}
