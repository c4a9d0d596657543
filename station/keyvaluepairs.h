#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringRef>

// Reads "key=value" pairs joined by "&" into the map; a later key replaces an earlier one.
// A part without exactly one "=" is skipped. Nothing is trimmed or decoded.
void parseKeyValuePairs(const QString &text, QMap<QString, QString> &out);

// Joins the pairs as parseKeyValuePairs reads them back ("k=v&k2=v2"). Empty when a value holds
// "&" or "=": such a value (a station's own name, say) would add or replace pairs of the entry.
QString joinKeyValuePairs(const QList<QPair<QString, QString>> &pairs);

// Calls visit(key, value) for each pair that parseKeyValuePairs would store, in the order of the
// text, without copying anything: the report path reads the few keys it needs straight from the
// frame (a later pair of the same key is visited later, so it wins as in the map).
template <class Visit> void forEachKeyValuePair(const QStringRef &text, Visit &&visit)
{
    // One pass over the characters: every "&" ends a part (so a text ending in "&" has an empty
    // last part), and a part counts only with exactly one "=".
    const QChar *chars = text.unicode();
    const int size = text.size();
    int partStart = 0;
    int equals = -1;
    bool several = false;
    for (int i = 0; i <= size; ++i) {
        const char16_t c = i < size ? chars[i].unicode() : u'&';
        if (c == u'=') {
            several = equals >= 0;
            equals = several ? equals : i;
        } else if (c == u'&') {
            if (equals >= 0 && !several)
                visit(text.mid(partStart, equals - partStart), text.mid(equals + 1, i - equals - 1));
            partStart = i + 1;
            equals = -1;
            several = false;
        }
    }
}
