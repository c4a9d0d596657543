#include "common/localfilestream.h"

#include <QFileInfo>

#include <mpv/stream_cb.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int descriptorOf(void *cookie)
{
    return *static_cast<int *>(cookie);
}

int64_t readLocalFile(void *cookie, char *buffer, uint64_t bytes)
{
    const size_t wanted = size_t(qMin<uint64_t>(bytes, SSIZE_MAX));
    ssize_t got;
    do {
        got = ::read(descriptorOf(cookie), buffer, wanted);
    } while (got < 0 && errno == EINTR);
    // 0 at the end, which mpv takes as the end: nothing waits for bytes to come.
    return got < 0 ? -1 : int64_t(got);
}

int64_t seekLocalFile(void *cookie, int64_t offset)
{
    const off_t at = ::lseek(descriptorOf(cookie), off_t(offset), SEEK_SET);
    return at < 0 ? int64_t(MPV_ERROR_GENERIC) : int64_t(at);
}

int64_t sizeOfLocalFile(void *cookie)
{
    struct stat status;
    if (::fstat(descriptorOf(cookie), &status) != 0)
        return MPV_ERROR_UNSUPPORTED;
    return int64_t(status.st_size);
}

void closeLocalFile(void *cookie)
{
    ::close(descriptorOf(cookie));
    delete static_cast<int *>(cookie);
}

} // namespace

const char LocalFileStream::kScheme[] = "localfile";

QString LocalFileStream::address(const QString &path)
{
    return QLatin1String(kScheme) + QStringLiteral("://") + QFileInfo(path).absoluteFilePath();
}

int LocalFileStream::open(void *, char *uri, mpv_stream_cb_info *info)
{
    const size_t schemeLength = std::strlen(kScheme);
    if (std::strncmp(uri, kScheme, schemeLength) != 0 || std::strncmp(uri + schemeLength, "://", 3) != 0)
        return MPV_ERROR_LOADING_FAILED;
    const char *path = uri + schemeLength + 3;
    // Without waiting: a pipe opens at once here and is refused below.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return MPV_ERROR_LOADING_FAILED;
    // Never one of the standard descriptors' numbers: libmpv's probing of video outputs may close
    // descriptor 0 (see LineReader::takeStandardInput) once it is free again, under a file read
    // in a player that plays one file after another.
    if (fd <= STDERR_FILENO) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fd);
        if (moved < 0)
            return MPV_ERROR_LOADING_FAILED;
        fd = moved;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return MPV_ERROR_LOADING_FAILED;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    info->cookie = new int(fd);
    info->read_fn = &readLocalFile;
    info->seek_fn = &seekLocalFile;
    info->size_fn = &sizeOfLocalFile;
    info->close_fn = &closeLocalFile;
    // Reads of a regular file do not block for long: there is nothing to cancel.
    info->cancel_fn = nullptr;
    return 0;
}
