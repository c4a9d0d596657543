#include "foundation/serverconfig.h"

#include "foundation/appdir.h"

#include <QDebug>
#include <QSettings>

namespace ServerConfig {

QString path()
{
    return AppDir::filePath(QStringLiteral("server.ini"));
}

QString value(const Key &key)
{
    const QSettings ini(path(), QSettings::IniFormat);
    return ini.value(QLatin1String(key.name), QLatin1String(key.fallback)).toString();
}

QString rawValue(const Key &key)
{
    const QSettings ini(path(), QSettings::IniFormat);
    return ini.value(QLatin1String(key.name)).toString();
}

qint64 positiveNumber(const Key &key)
{
    bool ok = false;
    const qint64 number = value(key).toLongLong(&ok);
    if (ok && number > 0)
        return number;
    qWarning().noquote() << QStringLiteral("server.ini %1 is no number above 0; using %2")
                                .arg(QLatin1String(key.name), QLatin1String(key.fallback));
    return QByteArray(key.fallback).toLongLong();
}

} // namespace ServerConfig
