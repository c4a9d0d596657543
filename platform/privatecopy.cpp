#include "platform/privatecopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateCopy {

namespace {

constexpr qint64 kKeepSecs = 24 * 60 * 60;

bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

QString errorText()
{
    return QString::fromLocal8Bit(::strerror(errno));
}

// Copies everything from one descriptor to the other.
bool copyAll(int from, int to, QString *why)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(why, QStringLiteral("it cannot be read: %1").arg(errorText()));
        if (got == 0)
            return true;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(to, buffer.constData() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return fail(why, QStringLiteral("its copy cannot be written: %1").arg(errorText()));
            done += put;
        }
    }
}

// Whether the file opened may be shared with its copy by a hard link: a regular file of its
// own, of the user running the program, that only its owner may write and nobody may run (the
// copy has the file's mode), on the copy's disk.
bool linkable(int from, const struct stat &status, const QString &home)
{
    struct stat folder
    {
    };
    return status.st_nlink == 1 && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH | S_IXUSR | S_IXGRP | S_IXOTH)) == 0 &&
           ::stat(QFile::encodeName(home).constData(), &folder) == 0 && folder.st_dev == status.st_dev &&
           from >= 0;
}

} // namespace

void prune(const QString &folder, qint64 maxAgeSecs)
{
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-maxAgeSecs);
    const QFileInfoList copies = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &copy : copies) {
        if (copy.lastModified().toUTC() < oldest)
            QDir(copy.absoluteFilePath()).removeRecursively();
    }
}

QString make(const QString &source, const QString &folder, QString *why, const Room &room)
{
    if (why)
        why->clear();
    // Without blocking: a pipe in the file's place is refused, not waited on.
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) {
        fail(why, QStringLiteral("it cannot be opened: %1").arg(errorText()));
        return QString();
    }
    struct stat status
    {
    };
    if (::fstat(from, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(from);
        fail(why, QStringLiteral("it is no regular file"));
        return QString();
    }
    if (room && !room(qint64(status.st_size), why)) {
        ::close(from);
        return QString();
    }
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        ::close(from);
        fail(why, QStringLiteral("the folder %1 cannot be made").arg(folder));
        return QString();
    }
    prune(folder, kKeepSecs);
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        ::close(from);
        fail(why, QStringLiteral("no folder for its copy: %1").arg(errorText()));
        return QString();
    }
    const QString home = QFile::decodeName(pattern);
    QString name = QFileInfo(source).fileName();
    if (name.isEmpty())
        name = QStringLiteral("file");
    const QString copy = home + QLatin1Char('/') + name;
    // The file opened, linked under the copy's name: no byte is written twice. Only a file that
    // nobody writes into any more may be shared so: every route and download of the program
    // replaces a file whole, by a rename, and never writes into one.
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(from);
    if (linkable(from, status, home) && ::linkat(AT_FDCWD, opened.constData(), AT_FDCWD,
                                                 QFile::encodeName(copy).constData(), AT_SYMLINK_FOLLOW) == 0) {
        ::close(from);
        return copy;
    }
    const int to = ::open(QFile::encodeName(copy).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool copied = false;
    if (to < 0)
        fail(why, QStringLiteral("its copy cannot be made: %1").arg(errorText()));
    else
        // A file system that shares blocks between files makes the copy without writing them.
        copied = ::ioctl(to, FICLONE, from) == 0 || copyAll(from, to, why);
    ::close(from);
    if (to >= 0 && ::close(to) != 0 && copied)
        copied = fail(why, QStringLiteral("its copy cannot be written: %1").arg(errorText()));
    if (!copied) {
        QDir(home).removeRecursively();
        return QString();
    }
    return copy;
}

QString checked(const QString &source, const QString &folder, const Check &check, QString *why,
                const Room &room)
{
    const QString copy = make(source, folder, why, room);
    if (copy.isEmpty())
        return QString();
    if (check(copy, why))
        return copy;
    QDir(QFileInfo(copy).absolutePath()).removeRecursively();
    return QString();
}

} // namespace PrivateCopy
