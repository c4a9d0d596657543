#include "platform/detachedstart.h"

#include <QFile>

#include <cstring>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace DetachedStart {

namespace {

// Closes every descriptor from 3 on but `keep`; only calls that are safe between fork and exec.
void closeInheritedBut(int keep)
{
#ifdef SYS_close_range
    const bool below = keep <= 3 || ::syscall(SYS_close_range, 3U, unsigned(keep - 1), 0U) == 0;
    if (below && ::syscall(SYS_close_range, unsigned(keep + 1), ~0U, 0U) == 0)
        return;
#endif
    const long most = ::sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (most > 0 ? most : 65536); ++fd) {
        if (fd != keep)
            ::close(int(fd));
    }
}

void writeAll(int fd, const void *data, size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        bytes += done;
        size -= size_t(done);
    }
}

} // namespace

bool start(const QString &program, const QStringList &arguments, qint64 *pid)
{
    // Everything the children need is made before the fork.
    std::vector<QByteArray> strings;
    strings.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        strings.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);

    // The program's process tells through this pipe its id, then, when the exec failed, errno;
    // a successful exec closes the pipe.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::setsid();
        // Forked once more, so that the program is nobody's child of ours.
        if (::fork() != 0)
            ::_exit(0);
        const qint64 id = ::getpid();
        writeAll(report[1], &id, sizeof id);
        closeInheritedBut(report[1]);
        ::execvp(argv[0], argv.data());
        const int failure = errno;
        writeAll(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    char told[sizeof(qint64) + sizeof(int)];
    size_t got = 0;
    while (got < sizeof told) {
        const ssize_t done = ::read(report[0], told + got, sizeof told - got);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        got += size_t(done);
    }
    ::close(report[0]);
    // Nothing told: the second fork failed. The id and a failure: the exec failed.
    if (got != sizeof(qint64))
        return false;
    if (pid) {
        qint64 id = 0;
        memcpy(&id, told, sizeof id);
        *pid = id;
    }
    return true;
}

} // namespace DetachedStart
