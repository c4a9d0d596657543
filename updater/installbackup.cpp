#include "updater/installbackup.h"

#include "updater/disksync.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kBackupPrefix[] = "AnswerBackup-";

class BackupWriter
{
public:
    BackupWriter(QuaZip *zip, const std::function<void(const QString &)> &afterEntry)
        : mZip(zip), mAfterEntry(afterEntry)
    {
    }

    // Adds the folder's entries, each folder before what it holds, in name order.
    bool addFolder(const QString &root, const QString &relative)
    {
        const QString folder = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
        const QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString childRelative = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
            const QString path = root + QLatin1Char('/') + childRelative;
            struct stat st;
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
                return fail(QStringLiteral("cannot read ") + path);
            if (S_ISDIR(st.st_mode)) {
                if (!addEntry(childRelative + QLatin1Char('/'), path, st, QByteArray()) ||
                    !addFolder(root, childRelative))
                    return false;
            } else if (S_ISLNK(st.st_mode)) {
                if (!addEntry(childRelative, path, st, linkTarget(path)))
                    return false;
            } else if (S_ISREG(st.st_mode)) {
                if (!addEntry(childRelative, path, st, QByteArray()))
                    return false;
            } else {
                // Sockets, pipes and devices cannot be kept in an archive, and no update writes them.
                qDebug() << "backup leaves out special file" << childRelative;
            }
        }
        return true;
    }

    QString error() const { return mError; }

private:
    static QByteArray linkTarget(const QString &path)
    {
        QByteArray target(4096, '\0');
        const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
        return size < 0 ? QByteArray() : target.left(int(size));
    }

    bool addEntry(const QString &name, const QString &path, const struct stat &st, const QByteArray &link)
    {
        QuaZipNewInfo info(name);
        info.dateTime = QDateTime::fromSecsSinceEpoch(st.st_mtime);
        // The whole mode, file type included, as unzip programs read it: the rollback tells
        // links and folders by it and gives every entry its mode back.
        info.externalAttr = quint32(st.st_mode & 0xFFFF) << 16;
        const bool regular = S_ISREG(st.st_mode);
        // Stored, not compressed: the backup lives only while the installer runs, and compressing
        // it would take most of the time the whole update takes.
        QuaZipFile out(mZip);
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, 0))
            return fail(QStringLiteral("cannot add ") + name);
        bool ok = true;
        if (S_ISLNK(st.st_mode)) {
            ok = out.write(link) == link.size();
        } else if (regular) {
            QFile in(path);
            ok = in.open(QIODevice::ReadOnly);
            QByteArray block(1 << 16, '\0');
            while (ok) {
                const qint64 got = in.read(block.data(), block.size());
                if (got == 0)
                    break;
                ok = got > 0 && out.write(block.constData(), got) == got;
            }
            if (!ok)
                mError = QStringLiteral("cannot copy ") + path;
        }
        out.close();
        if (!ok || out.getZipError() != ZIP_OK)
            return fail(QStringLiteral("cannot add ") + name);
        if (mAfterEntry)
            mAfterEntry(name);
        return true;
    }

    bool fail(const QString &why)
    {
        if (mError.isEmpty())
            mError = why;
        return false;
    }

    QuaZip *mZip;
    const std::function<void(const QString &)> &mAfterEntry;
    QString mError;
};

} // namespace

bool InstallBackup::prepareFolder(const QString &folder, QString *why)
{
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot make backup folder ") + folder;
        return false;
    }
    struct stat st;
    const QByteArray name = QFile::encodeName(folder);
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        *why = QStringLiteral("backup folder is not this user's own folder: ") + folder;
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(name.constData(), 0700) != 0) {
        *why = QStringLiteral("cannot make backup folder owner-only: ") + folder;
        return false;
    }
    return true;
}

QString InstallBackup::tagFor(const QString &root)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

QString InstallBackup::createFile(const QString &folder, const QString &tag, QString *why)
{
    QTemporaryFile file(folder + QLatin1Char('/') + QLatin1String(kBackupPrefix) + tag +
                        QStringLiteral("-XXXXXX.zip"));
    file.setAutoRemove(false);
    if (!file.open()) {
        *why = QStringLiteral("cannot make backup file in ") + folder + QStringLiteral(": ") +
               file.errorString();
        return QString();
    }
    return file.fileName();
}

QStringList InstallBackup::backupsIn(const QString &folder, const QString &tag)
{
    QStringList paths;
    const QStringList names =
        QDir(folder).entryList({QLatin1String(kBackupPrefix) + tag + QStringLiteral("-*.zip")},
                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        paths.append(folder + QLatin1Char('/') + name);
    return paths;
}

bool InstallBackup::isBackupName(const QString &path, const QString &tag)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String(kBackupPrefix) + tag + QLatin1Char('-')) &&
           name.endsWith(QLatin1String(".zip"));
}

bool InstallBackup::write(const QString &root, const QString &path,
                          const std::function<void(const QString &)> &afterEntry, QString *why)
{
    QuaZip zip(path);
    // Large installations need more than the 4 GB of the classic format.
    zip.setZip64Enabled(true);
    // Unix as the maker, so that zip readers take the modes and link types from the entries, and
    // UTF-8 names, so that every file name comes back as it was.
    zip.setOsCode(3);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        *why = QStringLiteral("cannot write backup ") + path;
        return false;
    }
    BackupWriter writer(&zip, afterEntry);
    const bool added = writer.addFolder(root, QString());
    zip.close();
    if (!added) {
        *why = writer.error();
        return false;
    }
    if (zip.getZipError() != ZIP_OK) {
        *why = QStringLiteral("cannot finish backup ") + path;
        return false;
    }
    if (!DiskSync::syncFile(path) || !DiskSync::syncFolder(QFileInfo(path).path())) {
        *why = QStringLiteral("cannot flush backup ") + path + QStringLiteral(": ") +
               QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}
