#include "updater/installpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

QString InstallPaths::nameProblem(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return QStringLiteral("absolute name");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return QStringLiteral("absolute name");
    // The system ends a path at its first NUL: "a.t\0xt" would be written as "a.t", a file the
    // update never listed, which a rollback could not take back.
    if (name.contains(QChar(0)))
        return QStringLiteral("NUL in name");
    // Bytes that are not UTF-8 (a name in a local code page, without the archive's UTF-8 flag):
    // two such names of one length would land on one path, and neither as it was meant.
    if (name.contains(QChar(QChar::ReplacementCharacter)))
        return QStringLiteral("name not in UTF-8 (not readable as it was written)");
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    if (name.split(separators).contains(QLatin1String("..")))
        return QStringLiteral("\"..\" in name");
    return QString();
}

QString InstallPaths::relativePath(const QString &name)
{
    const QString clean = QDir::cleanPath(name);
    if (clean.isEmpty() || clean == QLatin1String("."))
        return QString();
    return clean;
}

bool InstallPaths::isInstallerPath(const QString &relativePath)
{
    return relativePath.startsWith(QLatin1String("updater/update."));
}

QString InstallPaths::linkProblem(const QString &root, const QString &relativePath, bool replacesLast)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    QString path = root;
    for (int i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        const bool last = i == parts.size() - 1;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            if (last && replacesLast)
                return QString();
            const QString target = info.canonicalFilePath();
            const QString step = parts.mid(0, i + 1).join(QLatin1Char('/'));
            if (target.isEmpty())
                return QStringLiteral("link ") + step + QStringLiteral(" leads nowhere");
            if (!isInside(root, target))
                return QStringLiteral("link ") + step + QStringLiteral(" leads outside the installation");
            continue;
        }
        // What does not exist yet is made by the installer, as a plain folder or file.
        if (!info.exists())
            return QString();
    }
    return QString();
}

bool InstallPaths::isInside(const QString &root, const QString &canonicalPath)
{
    if (canonicalPath == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

QString InstallPaths::partialFile(const QString &folder, int slot)
{
    const QString first = folder + QStringLiteral("/.answer-update.partial");
    return slot == 0 ? first : first + QLatin1Char('-') + QString::number(slot);
}

QString InstallPaths::installerFolder(const QString &root)
{
    return root + QStringLiteral("/updater");
}

QString InstallPaths::markerFile(const QString &root)
{
    return installerFolder(root) + QStringLiteral("/update.marker");
}

QString InstallPaths::lockFile(const QString &root)
{
    return installerFolder(root) + QStringLiteral("/update.lock");
}

bool InstallPaths::exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool InstallPaths::isShared(const QString &root)
{
    struct stat st;
    return ::stat(QFile::encodeName(root).constData(), &st) == 0 && (st.st_mode & S_IWGRP) != 0;
}

QString InstallPaths::sharedBackupFolder(const QString &root)
{
    return installerFolder(root) + QStringLiteral("/update.backup");
}
