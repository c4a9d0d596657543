#include "updater/disksync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

enum class SyncKind { File, Folder, FileSystem };

bool syncPath(const QString &path, SyncKind kind)
{
    const int flags = O_RDONLY | O_CLOEXEC | (kind == SyncKind::Folder ? O_DIRECTORY : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const int result = kind == SyncKind::FileSystem ? ::syncfs(fd) : ::fsync(fd);
    ::close(fd);
    return result == 0;
}

} // namespace

bool DiskSync::syncFile(const QString &path)
{
    return syncPath(path, SyncKind::File);
}

bool DiskSync::syncFolder(const QString &path)
{
    return syncPath(path, SyncKind::Folder);
}

bool DiskSync::syncFileSystem(const QString &path)
{
    return syncPath(path, SyncKind::FileSystem);
}
