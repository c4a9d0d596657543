/*
 * Picks the settings file by where the program is installed and reads one key at a time from it,
 * falling back to the key's built-in text.
 */
#include "foundation/serverconfig.h"

#include "foundation/appdir.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>

namespace ServerConfig {

QString pathFor(const QString &appDir, const QString &packageFolder, const QString &packageSettings)
{
    // Canonical paths make a link to the package folder match; a folder that does not exist gives
    // an empty path, which must not match.
    const QString folder = QFileInfo(appDir).canonicalFilePath();
    if (!folder.isEmpty() && folder == QFileInfo(packageFolder).canonicalFilePath())
        return packageSettings;
    return appDir + QStringLiteral("/server.ini");
}

QString path()
{
    return pathFor(AppDir::path());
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
    // Both "0" and "32MB" end at the fallback.
    const qint64 number = value(key).toLongLong(&ok);
    if (ok && number > 0)
        return number;
    qWarning().noquote() << QStringLiteral("server.ini %1 is no number above 0; using %2")
                                .arg(QLatin1String(key.name), QLatin1String(key.fallback));
    return QByteArray(key.fallback).toLongLong();
}

} // namespace ServerConfig
