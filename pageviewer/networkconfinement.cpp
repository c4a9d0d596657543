/*
 * Moves the calling process into a new network namespace, then checks that no interface in it is
 * up. enter() runs unshare, then the id maps for a user other than root, then hasNetwork(); the
 * first to fail ends it with false and a reason in *why. A failure after unshare undoes nothing:
 * the process stays in its new namespaces.
 */
#include "pageviewer/networkconfinement.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

namespace {

bool writeProcFile(const char *path, const QByteArray &text, QString *why)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("%1: %2").arg(QString::fromLatin1(path),
                                            QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
    // Kept before close(), which may change errno.
    const int error = errno;
    ::close(fd);
    if (written != text.size()) {
        *why = QStringLiteral("%1: %2").arg(QString::fromLatin1(path),
                                            QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    return true;
}

} // namespace

namespace NetworkConfinement {

bool enter(QString *why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    // Read before unshare(): in a new user namespace without maps both would give the overflow
    // ids.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Root may make a network namespace directly; anyone else through a user namespace that owns it.
    const int flags = uid == 0 ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET;
    if (::unshare(flags) != 0) {
        *why = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The order matters: an unprivileged process may write gid_map only after setgroups is denied.
    // A map line is inside id, outside id, count: "1000 1000 1" for user 1000.
    if (uid != 0) {
        // The user and group stay themselves inside, so files read and written keep their owners.
        if (!writeProcFile("/proc/self/setgroups", "deny", why) ||
            !writeProcFile("/proc/self/uid_map",
                           QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1", why) ||
            !writeProcFile("/proc/self/gid_map",
                           QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1", why))
            return false;
    }
    if (hasNetwork()) {
        *why = QStringLiteral("an interface is still up after unshare");
        return false;
    }
    return true;
}

bool hasNetwork()
{
    struct ifaddrs *list = nullptr;
    // A list that cannot be read counts as a network, so enter() fails when it cannot check.
    if (::getifaddrs(&list) != 0)
        return true;
    bool found = false;
    for (struct ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_flags & IFF_UP)
            found = true;
    }
    ::freeifaddrs(list);
    return found;
}

} // namespace NetworkConfinement
