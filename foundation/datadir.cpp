#include "foundation/datadir.h"

#include "foundation/appdir.h"
#include "foundation/services.h"
#include "foundation/storedfile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {
const char kDirKey[] = "data/dir";

QString localSettingFile(const QString &appDir)
{
    return appDir + QStringLiteral("/local_setting.ini");
}
} // namespace

DataDir *DataDir::instance()
{
    return Services::instanceOf<DataDir>([] { return new DataDir; });
}

DataDir::DataDir()
{
    const QString appDir = AppDir::path();
    qInfo().noquote() << QStringLiteral("appPath: ") + appDir;
    path = configuredPath(appDir);
    qInfo().noquote() << QStringLiteral("data dir: ") + path;
}

QString DataDir::defaultPath()
{
    // The second-drive rule of the Windows build ("D:/AnswerData") has no Linux counterpart: the
    // per-user data location is the default.
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString DataDir::configuredPath(const QString &appDir)
{
    QSettings ini(localSettingFile(appDir), QSettings::IniFormat);
    return ini.value(QLatin1String(kDirKey), defaultPath()).toString();
}

QString DataDir::badgePath(const QString &url) const
{
    return QStringLiteral("%1/badge/%2").arg(path, url.mid(url.lastIndexOf(QLatin1Char('/')) + 1));
}

QString DataDir::filesPath() const
{
    return path + QStringLiteral("/files");
}

QString DataDir::tempFilePath(const QString &url)
{
    const QByteArray md5 = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("%1/%2").arg(
        QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::TempLocation)),
        QString::fromLatin1(md5));
}

void DataDir::setPath(const QString &dir)
{
    path = dir;
    QSettings ini(localSettingFile(AppDir::path()), QSettings::IniFormat);
    ini.setValue(QLatin1String(kDirKey), dir);
    StoredFile::syncSettings(ini);
}
