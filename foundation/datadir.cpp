#include "foundation/datadir.h"

#include "foundation/appdir.h"
#include "foundation/services.h"
#include "foundation/storedfile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool DataDir::useAccountHome()
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return true;
    const struct passwd *account = ::getpwuid(::getuid());
    if (!account || !account->pw_dir || !*account->pw_dir)
        return false;
    ::setenv("HOME", account->pw_dir, 1);
    return true;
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

QString DataDir::downloadCachePath()
{
    const QString folder = instance()->path + QStringLiteral("/download_cache");
    // Made owner-only and emptied once a run: a file of an earlier run is fetched again, and one
    // put there by anyone else is never shown.
    static QMutex lock;
    static QSet<QString> emptied;
    QMutexLocker locker(&lock);
    const QByteArray native = QFile::encodeName(folder);
    struct stat info
    {
    };
    bool there = ::lstat(native.constData(), &info) == 0;
    if (there && !emptied.contains(folder)) {
        // A link in its place goes as a link, never what it points at.
        if (S_ISDIR(info.st_mode))
            QDir(folder).removeRecursively();
        else
            QFile::remove(folder);
        there = false;
    }
    emptied.insert(folder);
    if (!there &&
        (!QDir().mkpath(QFileInfo(folder).absolutePath()) || ::mkdir(native.constData(), 0700) != 0))
        qWarning().noquote() << QStringLiteral("download cache cannot be made: ") + folder;
    return folder;
}

QString DataDir::tempFilePath(const QString &url)
{
    const QByteArray md5 = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    return downloadCachePath() + QLatin1Char('/') + QString::fromLatin1(md5);
}

void DataDir::setPath(const QString &dir)
{
    path = dir;
    QSettings ini(localSettingFile(AppDir::path()), QSettings::IniFormat);
    ini.setValue(QLatin1String(kDirKey), dir);
    StoredFile::syncSettings(ini);
}
