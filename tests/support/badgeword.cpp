/*
 * Writes a menu file with a single entry, nested as datas, menus, entry, and has the shared
 * MenuAliasMap load it.
 */
#include "badgeword.h"

#include "foundation/menualiasmap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool useBadgeWord(const QString &path, const QString &word)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QJsonObject menu{{QStringLiteral("name"), QStringLiteral("小红花")},
                           {QStringLiteral("alias"), word}};
    const QJsonObject root{
        {QStringLiteral("code"), 0},
        {QStringLiteral("datas"), QJsonArray{QJsonObject{{QStringLiteral("menus"), QJsonArray{menu}}}}}};
    file.write(QJsonDocument(root).toJson());
    // Closing flushes the buffered JSON; load() opens the path anew and could otherwise read an
    // incomplete file.
    file.close();
    return MenuAliasMap::instance()->load(path);
}
