#include "platform/tcpliveness.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

bool set(int fd, int level, int option, int value)
{
    return ::setsockopt(fd, level, option, &value, sizeof value) == 0;
}

} // namespace

bool TcpLiveness::watch(qintptr descriptor, const Bounds &bounds)
{
    if (descriptor < 0)
        return false;
    const int fd = int(descriptor);
    // All of them, even when one fails: each shortens the silence on its own.
    bool ok = set(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    ok = set(fd, IPPROTO_TCP, TCP_KEEPIDLE, bounds.idleSeconds) && ok;
    ok = set(fd, IPPROTO_TCP, TCP_KEEPINTVL, bounds.intervalSeconds) && ok;
    ok = set(fd, IPPROTO_TCP, TCP_KEEPCNT, bounds.probes) && ok;
    ok = set(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, bounds.userTimeoutMs) && ok;
    return ok;
}
