#pragma once

// What the phone-server benchmarks' raw clients share: sending a whole buffer on a blocking socket.

#include <QByteArray>

#include <sys/socket.h>

// All of `bytes` on `fd`, or false once the peer is gone (no SIGPIPE).
inline bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
