#include "platform/speechservice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kServerName[] = "speech-dispatcher";

bool isOurServer(const QString &pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().trimmed().startsWith("speech-dispatch"))
        return false;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(kServerName))
        return false;
    struct stat info
    {
    };
    return ::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &info) == 0 &&
           info.st_uid == ::getuid();
}

// Running, not only not yet reaped: a server's parent is init, which may be slow to reap it.
bool alive(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) != "Z";
}

} // namespace

namespace SpeechService {

QList<qint64> running()
{
    QList<qint64> servers;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && isOurServer(entry))
            servers << pid;
    }
    return servers;
}

void end(const QList<qint64> &servers, int waitMs)
{
    for (qint64 pid : servers) {
        // The server leads a session and process group of its own, with its modules in it.
        const pid_t group = ::getpgid(pid_t(pid));
        ::kill(group == pid_t(pid) ? -group : pid_t(pid), SIGTERM);
    }
    QElapsedTimer clock;
    clock.start();
    for (qint64 pid : servers) {
        while (alive(pid) && clock.elapsed() < waitMs)
            QThread::msleep(20);
        if (alive(pid)) {
            const pid_t group = ::getpgid(pid_t(pid));
            ::kill(group == pid_t(pid) ? -group : pid_t(pid), SIGKILL);
        }
    }
}

} // namespace SpeechService
