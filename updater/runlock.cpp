#include "updater/runlock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

RunLock::RunLock(const QString &path) : mPath(path) {}

RunLock::~RunLock()
{
    release();
}

RunLock::Result RunLock::tryAcquire()
{
    if (mFd >= 0)
        return Acquired;
    const QByteArray name = QFile::encodeName(mPath);
    // A holder removes the file before it lets go; one that opened the file just before that
    // removal then locks a file nobody else sees, so the lock counts only when the locked file is
    // still the one under the name. A few rounds settle any such race.
    for (int round = 0; round < 8; ++round) {
        // Any account that may write the installation takes the same lock: its mode follows the
        // umask (the group of a shared installation reads it), and a lock needs no write access.
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Held : Failed;
        }
        struct stat opened;
        struct stat named;
        if (::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            mFd = fd;
            return Acquired;
        }
        ::close(fd);
    }
    return Failed;
}

void RunLock::release()
{
    if (mFd < 0)
        return;
    ::unlink(QFile::encodeName(mPath).constData());
    ::close(mFd);
    mFd = -1;
}
