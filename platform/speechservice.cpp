#include "platform/speechservice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <libspeechd.h>
#include <pthread.h>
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
    // Gone for good, so that a client connecting next finds no socket of a server on its way out
    // (a killed one still holds it for a moment on a busy machine).
    for (qint64 pid : servers) {
        while (alive(pid) && clock.elapsed() < 2 * waitMs)
            QThread::msleep(10);
    }
}

Connection::Connection()
{
    char *error = nullptr;
    mConnection = spd_open2("answer", "check", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (!mConnection) {
        mWhyNot = error ? QString::fromLocal8Bit(error).trimmed() : QStringLiteral("no connection");
        std::free(error);
        return;
    }
    // One line per module, "250-name", then "250 OK ...".
    const QByteArray modules = ask("LIST OUTPUT_MODULES");
    bool voiced = false;
    for (const QByteArray &line : modules.split('\n')) {
        const QByteArray module = line.trimmed();
        if (module.size() > 4 && module.at(3) == '-' && module.mid(4) != "dummy")
            voiced = true;
    }
    if (modules.isEmpty())
        mWhyNot = QStringLiteral("the speech service did not answer");
    else if (!voiced)
        mWhyNot = QStringLiteral("the speech service has no voice module");
    else if (ask("GET OUTPUT_MODULE").isEmpty())
        mWhyNot = QStringLiteral("the speech service did not answer");
}

Connection::~Connection()
{
    if (mConnection)
        spd_close(static_cast<SPDConnection *>(mConnection));
}

QByteArray Connection::ask(const char *command)
{
    char *reply = nullptr;
    const int failed =
        spd_execute_command_with_reply(static_cast<SPDConnection *>(mConnection), command, &reply);
    const QByteArray answer = failed || !reply ? QByteArray() : QByteArray(reply);
    std::free(reply);
    return answer;
}

void quietBrokenConnections()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

} // namespace SpeechService
