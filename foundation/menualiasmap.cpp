#include "foundation/menualiasmap.h"
#include "foundation/jsontext.h"

#include "foundation/services.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

MenuAliasMap *MenuAliasMap::instance()
{
    return Services::instanceOf<MenuAliasMap>([] { return new MenuAliasMap; });
}

QString MenuAliasMap::alias(const QString &name) const
{
    const QString word = mAliases.value(name);
    return word.isEmpty() ? name : word;
}

bool MenuAliasMap::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A fresh data folder has none yet: that is no failure worth a warning.
        if (!file.exists())
            qInfo().noquote() << QStringLiteral("no menu names yet: ") + path;
        else
            qWarning().noquote() << QStringLiteral("open failed:  ") + path;
        return false;
    }
    const QByteArray json = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument doc = JsonText::parse(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("get app menu parse json error: ") + error.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("code")).toInt(0) != 0)
        return false;

    mAliases.clear();
    const QJsonArray datas = root.value(QLatin1String("datas")).toArray();
    for (const QJsonValue &data : datas) {
        const QJsonArray menus = data.toObject().value(QLatin1String("menus")).toArray();
        for (const QJsonValue &menu : menus) {
            const QJsonObject m = menu.toObject();
            mAliases.insert(m.value(QLatin1String("name")).toString(),
                            m.value(QLatin1String("alias")).toString());
        }
    }
    return true;
}
