#include "foundation/serverconfig.h"

#include "foundation/appdir.h"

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

} // namespace ServerConfig
