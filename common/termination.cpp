#include "common/termination.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <sys/eventfd.h>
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

// The event loop ends, in order unless work that must not be cut short runs; then the program ends
// at once by `signo`, as that signal ends a program by default.
void quitFor(int signo, const QString &reason)
{
    if (g_endAbruptly && g_endAbruptly()) {
        qInfo().noquote() << reason + QStringLiteral(" while busy, ending at once");
        ::signal(signo, SIG_DFL);
        ::raise(signo);
        return;
    }
    qInfo().noquote() << reason + QStringLiteral(", quitting");
    QCoreApplication::quit();
}

// The session manager's end of the session reaches the application as a Quit event; left to Qt,
// every window would be asked to close first and one that stays would keep the program running.
class SessionEndFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        quitFor(SIGTERM, QStringLiteral("the session ends"));
        return true;
    }
};

QtMessageHandler g_nextHandler = nullptr;
std::function<void()> g_endForLostDisplay;

// Passes every message on; the one Qt says just before it ends the process for a lost X server
// ends the program in order first.
void watchForLostDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    static bool ending = false;
    if (ending || type != QtWarningMsg || !message.startsWith(QLatin1String("The X11 connection broke")))
        return;
    ending = true;
    qInfo() << "the X server has gone, quitting";
    if (g_endForLostDisplay)
        g_endForLostDisplay();
    ::_exit(1);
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
        quitFor(signo, QStringLiteral("signal %1 received").arg(signo));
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

namespace {
// The session manager's connection (ICE, under Qt's session management) breaks when the session
// ends, often while the program is already ending in order. The ICE library's default handlers
// then end the process with 1 (or print and abort): the end is the session's, not a failure.
void onIceIoError(IceConn conn)
{
    qInfo() << "the session manager's connection ended";
    // Qt goes on watching the connection's socket, which now reads as closed at every turn of the
    // event loop: the program would spin on it at full speed until it ends. The socket's number
    // is given a descriptor that never becomes readable instead; the ICE library has marked the
    // connection dead and writes nothing more to it, and closes that number when Qt closes it.
    const int socket = IceConnectionNumber(conn);
    const int quiet = ::eventfd(0, EFD_CLOEXEC);
    if (socket >= 0 && quiet >= 0)
        ::dup3(quiet, socket, O_CLOEXEC);
    if (quiet >= 0)
        ::close(quiet);
}

void onIceError(IceConn, Bool, int minor, unsigned long, int errorClass, int severity, IcePointer)
{
    qWarning().nospace() << "session manager protocol error class: " << errorClass << " minor: " << minor
                         << " severity: " << severity;
}
} // namespace

void followSession()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    IceSetIOErrorHandler(onIceIoError);
    IceSetErrorHandler(onIceError);
    // The program is started where the school wants it (the desktop's autostart); a session that
    // restored it would start it also where the school took it out, with its windows' old sizes.
    QObject::connect(app, &QGuiApplication::saveStateRequest, app,
                     [](QSessionManager &manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    // Qt's fallback asks every window to close while the session saves and cancels the logout when
    // one stays; the program's own windows are its own business, the session's end is not refused.
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                     [](QSessionManager &) { qInfo() << "the session asks to save"; });
    app->installEventFilter(new SessionEndFilter(app));
}

void whenDisplayGoes(std::function<void()> endInOrder)
{
    g_endForLostDisplay = std::move(endInOrder);
    g_nextHandler = qInstallMessageHandler(watchForLostDisplay);
}

void setEndAbruptlyWhile(std::function<bool()> busy)
{
    g_endAbruptly = std::move(busy);
}

void sayWhyOnUncaughtException()
{
    std::set_terminate([] {
        QByteArray what = "std::terminate without an exception";
        if (const std::exception_ptr thrown = std::current_exception()) {
            what = "an exception of unknown type";
            try {
                std::rethrow_exception(thrown);
            } catch (const std::exception &e) {
                what = e.what();
            } catch (...) {
            }
        }
        qFatal("the program ends on an uncaught exception: %s", what.constData());
    });
}

} // namespace Termination
