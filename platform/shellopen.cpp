/*
 * Checks a path with OpenableFile and, if it passes, starts xdg-open on it, either without looking
 * back or with a waiter that reports how the opener ended. A starter set through setStarter
 * replaces both ways of starting; it sits in one process-wide slot, read and written under one
 * mutex. The waiting form spawns the child itself, because it needs the process id to collect the
 * exit status.
 */
#include "platform/shellopen.h"

#include "platform/detachedstart.h"
#include "platform/openablefile.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace ShellOpen {

namespace {

QMutex &starterLock()
{
    static QMutex lock;
    return lock;
}

Starter &starterSlot()
{
    static Starter starter;
    return starter;
}

} // namespace

bool openFile(const QString &path)
{
    QString why;
    if (!OpenableFile::isOpenable(path, &why)) {
        qWarning().noquote() << QStringLiteral("not handed to the desktop (%1): %2").arg(why, path);
        return false;
    }
    Starter starter;
    {
        // Copied under the lock and called after its release, so a slow start holds up no other
        // thread and a starter may call setStarter itself.
        QMutexLocker locker(&starterLock());
        starter = starterSlot();
    }
    const QString program = QStringLiteral("xdg-open");
    const QStringList arguments{path};
    const bool started = starter ? starter(program, arguments) : DetachedStart::start(program, arguments);
    if (!started)
        qWarning().noquote() << QStringLiteral("cannot start the desktop's opener for ") + path;
    return started;
}

bool openFileAndWait(const QString &path, int graceMs)
{
    return startOpener(path, graceMs)();
}

Answer startOpener(const QString &path, int graceMs)
{
    QString why;
    if (!OpenableFile::isOpenable(path, &why)) {
        qWarning().noquote() << QStringLiteral("not handed to the desktop (%1): %2").arg(why, path);
        return [] { return false; };
    }
    bool replaced = false;
    {
        QMutexLocker locker(&starterLock());
        replaced = bool(starterSlot());
    }
    // A starter put in place (tests) answers for the opener.
    if (replaced) {
        // Run here and not in the waiter, which then only repeats the stored result without
        // blocking.
        const bool started = openFile(path);
        return [started] { return started; };
    }
    // The path is the opener's one argument; no command interpreter sees it.
    const QByteArray file = QFile::encodeName(path);
    char program[] = "xdg-open";
    char *argv[] = {program, const_cast<char *>(file.constData()), nullptr};
    pid_t pid = 0;
    // Nothing open of ours but the standard streams goes with it (see DetachedStart).
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The result is an error number, not -1 with errno; pid is valid only when it is 0.
    const int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        qWarning().noquote() << QStringLiteral("cannot start the desktop's opener for ") + path;
        return [] { return false; };
    }
    // The grace period runs from the call of the waiter, not from the spawn. A second call would
    // wait for a child already reaped.
    return [pid, path, graceMs] {
        QElapsedTimer timer;
        timer.start();
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            // No status can be had, for example because the child was reaped elsewhere, and
            // nothing shows a failure. An interrupted call is simply tried again.
            if (done < 0 && errno != EINTR)
                return true;
            // Tested after waitpid, so even a graceMs of 0 notices an opener that has already
            // ended.
            if (timer.elapsed() >= graceMs) {
                // Running the program itself: it is reaped whenever it ends.
                std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
                return true;
            }
            QThread::msleep(20);
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        // The logged status is the raw wait status: an exit code of 3 shows as 768 (3 * 256).
        qWarning().noquote()
            << QStringLiteral("the desktop could not open %1 (opener status %2)").arg(path).arg(status);
        return false;
    };
}

void setStarter(Starter starter)
{
    QMutexLocker locker(&starterLock());
    starterSlot() = std::move(starter);
}

} // namespace ShellOpen
