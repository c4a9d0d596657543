#include "common/termination.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
std::function<bool()> g_endAbruptly;

volatile sig_atomic_t g_endCode = 0;

void onAlarm(int)
{
    ::_exit(g_endCode);
}

void onSignal(int signo)
{
    const char byte = char(signo);
    // Only async-signal-safe work here: the event loop picks the byte up.
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

namespace Termination {

void quitOnSignals()
{
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        if (::read(g_signalPipe[0], &byte, 1) != 1)
            return;
        const int signo = byte;
        if (g_endAbruptly && g_endAbruptly()) {
            qInfo() << "signal" << signo << "received while busy, ending at once";
            ::signal(signo, SIG_DFL);
            ::raise(signo);
            return;
        }
        qInfo() << "signal" << signo << "received, quitting";
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signo, &action, nullptr);
}

void endWithin(int seconds, int code)
{
    g_endCode = code;
    struct sigaction action = {};
    action.sa_handler = onAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    ::alarm(unsigned(seconds));
}

void setEndAbruptlyWhile(std::function<bool()> busy)
{
    g_endAbruptly = std::move(busy);
}

} // namespace Termination
