/*
 * Wraps the system's flush and write calls for the installer: both flushes open the path, sync
 * through that descriptor and close it again, reporting plain success or failure.
 */
#include "updater/disksync.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

enum class SyncKind { Folder, FileSystem };

bool syncPath(const QString &path, SyncKind kind)
{
    // For a folder, O_DIRECTORY makes the open fail on anything else; syncfs takes a descriptor of
    // any file or folder on the file system.
    const int flags = O_RDONLY | O_CLOEXEC | (kind == SyncKind::Folder ? O_DIRECTORY : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const int result = kind == SyncKind::FileSystem ? ::syncfs(fd) : ::fsync(fd);
    ::close(fd);
    return result == 0;
}

} // namespace

bool DiskSync::syncFolder(const QString &path)
{
    return syncPath(path, SyncKind::Folder);
}

bool DiskSync::syncFileSystem(const QString &path)
{
    return syncPath(path, SyncKind::FileSystem);
}

bool DiskSync::writeAll(int fd, const char *data, qint64 size, QString *why)
{
    // Each round moves past what was taken: if 4 of 10 bytes go out, the next write offers the
    // other 6. A size of 0 succeeds without writing.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that takes nothing and says no error: the disk is full all the same.
            *why = reason(written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

QString DiskSync::reason(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}
