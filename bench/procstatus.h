#pragma once

// A field of this process's /proc/self/status in KiB ("VmHWM:" the peak resident memory so far,
// "VmRSS:" the resident memory now), or -1 where it cannot be read.

#include <QByteArray>
#include <QFile>

inline qint64 statusKib(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
