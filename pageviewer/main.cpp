#include "common/linereader.h"
#include "common/sessionbus.h"
#include "common/termination.h"
#include "pageviewer/donebridge.h"
#include "pageviewer/networkconfinement.h"
#include "pageviewer/pagewindow.h"
#include "platform/webpageview.h"

#include <QApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkCookie>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The words go out on a descriptor of their own: the standard output is pointed at the error
// output, so that nothing the engine or its processes print can pass for a word.
int gWords = -1;

// Writes the whole line to the descriptor, unless it has gone.
void writeLine(int fd, const QByteArray &line)
{
    qint64 done = 0;
    while (done < line.size()) {
        const ssize_t wrote = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += wrote;
    }
}

void say(const QByteArray &verb, const QList<QByteArray> &arguments = {})
{
    writeLine(gWords, LineWords::line(verb, arguments));
}

bool takeStandardOutput()
{
    gWords = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    return gWords >= 0 && ::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
}

void dieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Each process may hold this much writable memory beyond the bound the program measures the
// viewer's processes by together: an engine process starts with a few hundred MiB of it mapped.
constexpr long long kMemorySlackBytes = 512LL << 20;

void boundMemory(long long bytes)
{
    if (bytes <= 0)
        return;
    struct rlimit limit
    {
    };
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    const rlim_t wanted = rlim_t(bytes + kMemorySlackBytes);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        return;
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_DATA, &limit) != 0)
        std::perror("LocalPageViewer: memory bound");
}

// Every message (the page's console lines and errors among them) leaves as one line of its own:
// a line end inside it cannot start another.
void logOneLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(type)
    Q_UNUSED(context)
    writeLine(STDERR_FILENO, LineWords::oneLine(message) + '\n');
}

} // namespace

// The viewer of a page (see pageviewer/CMakeLists.txt). Usage: LocalPageViewer [--address]
// [--framed] <parent pid> [<memory bound in bytes>]: with a bound, each of its processes may hold
// that much writable memory and half a GiB more; --framed gives its window a frame.
// A local page's viewer, before anything else, takes itself off every network; when it cannot, it
// says "refused" and ends with 3, showing nothing. An address page's viewer (--address) keeps the
// network and shows only http(s) addresses: the program hands it the session's cookies over its
// input ("cookies", never on its command line, never logged) and may have it publish "bridge"
// ("bridge"), whose Done() it reports ("done"). Either ends with 0 on "close", when the teacher
// closes its window and when its input closes (the main program is gone), with 4 after "gone"
// when the page's renderer ended, and dies with the main program.
int main(int argc, char *argv[])
{
    if (!takeStandardOutput()) {
        std::perror("LocalPageViewer: standard output");
        return 2;
    }
    dieWithParent();
    qInstallMessageHandler(logOneLine);
    bool address = false;
    bool framed = false;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--address") == 0)
            address = true;
        else if (std::strcmp(argv[first], "--framed") == 0)
            framed = true;
        else
            break;
    }
    const int rest = argc - first;
    if ((rest != 1 && rest != 2) || ::getppid() != pid_t(std::atoll(argv[first]))) {
        std::fprintf(stderr, "usage: LocalPageViewer [--address] [--framed] <parent pid> [<memory bound in "
                             "bytes>] (started by the main program)\n");
        return 2;
    }
    // The kernel's own bound for each of its processes (its engine's inherit it): a page that
    // allocates faster than the program measures is stopped there.
    if (rest == 2)
        boundMemory(std::atoll(argv[first + 1]));
    if (!address) {
        // First, while this is the process's only thread: no engine, no thread, no connection yet.
        QString why;
        if (!NetworkConfinement::enter(&why)) {
            std::fprintf(stderr, "LocalPageViewer: no network confinement (%s): no page is shown\n",
                         qPrintable(why));
            say("refused", {LineWords::encode(why)});
            return 3;
        }
        // Set again: the parent-death signal must outlive the change of namespace.
        dieWithParent();
        say("confined");
    }

    // No session bus launched for it where there is none (it would outlive the program).
    SessionBus::preventAutolaunch();
    // The engine shares its GL contexts; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Nothing of a page's showing is kept on disk, compiled shaders included.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LocalPageViewer"));
    app.setQuitOnLastWindowClosed(false);
    Termination::quitOnSignals();
    // A logout or shutdown is followed, never refused.
    Termination::followSession();

    PageWindow window(framed);
    QObject::connect(&window, &PageWindow::loaded, [](bool ok, const QUrl &url) {
        say("loaded", {ok ? "1" : "0", LineWords::encode(url.toString())});
    });
    QObject::connect(&window, &PageWindow::closedByTeacher, &app, [] {
        say("closed");
        QCoreApplication::exit(0);
    });
    // A page whose renderer is gone shows a blank window that nothing brings back: the viewer
    // says so and ends, and the program shows the page anew when it is asked for again.
    QObject::connect(&window, &PageWindow::rendererEnded, &app, [&window](const QString &how) {
        qWarning().noquote() << QStringLiteral("LocalPageViewer: the page's renderer %1").arg(how);
        say("gone", {LineWords::encode(how)});
        window.closeAsAsked();
        QCoreApplication::exit(4);
    });
    say("window", {QByteArray::number(quint64(window.winId()))});

    // A script to run may be a page's worth of text.
    LineReader reader(4 << 20);
    QObject::connect(&reader, &LineReader::inputClosed, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&reader, &LineReader::lineReceived, &window, [&window, address](const QByteArray &line) {
        const QList<QByteArray> words = LineWords::split(line);
        const QByteArray verb = words.first();
        const int count = words.size() - 1;
        if (verb == "open" && count == 1) {
            if (address)
                window.openAddress(QUrl(LineWords::decode(words.at(1))));
            else
                window.open(LineWords::decode(words.at(1)));
        } else if (verb == "cookies" && count >= 1) {
            // Only an address page asks for the session; a local page gets none.
            if (!address || !window.view())
                return;
            QList<QNetworkCookie> cookies;
            for (int i = 2; i <= count; ++i)
                cookies += QNetworkCookie::parseCookies(LineWords::decode(words.at(i)).toUtf8());
            window.view()->setCookies(cookies, QUrl(LineWords::decode(words.at(1))));
        } else if (verb == "bridge") {
            if (!address || !window.view())
                return;
            window.view()->publish(QStringLiteral("bridge"), new DoneBridge([] { say("done"); }, &window));
        } else if (verb == "title" && count == 1) {
            window.setWindowTitle(LineWords::decode(words.at(1)));
        } else if (verb == "place" && count == 5) {
            window.place(
                QRect(words.at(1).toInt(), words.at(2).toInt(), words.at(3).toInt(), words.at(4).toInt()),
                words.at(5) == "1");
        } else if (verb == "show") {
            window.show();
        } else if (verb == "hide") {
            window.hide();
        } else if (verb == "raise") {
            window.raise();
            window.activateWindow();
        } else if (verb == "run" && count == 2) {
            const QByteArray id = words.at(1);
            if (!window.view()) {
                say("result", {id, LineWords::encode(QStringLiteral("[null]"))});
                return;
            }
            window.view()->runJavaScript(LineWords::decode(words.at(2)), [id](const QVariant &value) {
                const QJsonArray wrapped{QJsonValue::fromVariant(value)};
                say("result", {id, LineWords::encode(QString::fromUtf8(
                                       QJsonDocument(wrapped).toJson(QJsonDocument::Compact)))});
            });
        } else if (verb == "ping") {
            say("pong");
        } else if (verb == "close") {
            window.closeAsAsked();
            QCoreApplication::exit(0);
        } else {
            qWarning().noquote() << "LocalPageViewer: unknown word" << QString::fromUtf8(verb.left(40));
        }
    });
    reader.watch(STDIN_FILENO);
    return app.exec();
}
