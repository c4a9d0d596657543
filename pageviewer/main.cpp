#include "common/termination.h"
#include "pageviewer/networkconfinement.h"
#include "pageviewer/pagewindow.h"
#include "pageviewer/viewerwords.h"
#include "platform/webpageview.h"

#include <QApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The words go out on a descriptor of their own: the standard output is pointed at the error
// output, so that nothing the engine or its processes print can pass for a word.
int gWords = -1;

void say(const QByteArray &verb, const QList<QByteArray> &arguments = {})
{
    const QByteArray line = ViewerWords::line(verb, arguments);
    qint64 done = 0;
    while (done < line.size()) {
        const ssize_t wrote = ::write(gWords, line.constData() + done, size_t(line.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += wrote;
    }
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

} // namespace

// The viewer of a local page (see pageviewer/CMakeLists.txt). Usage: LocalPageViewer <parent pid>.
// Before anything else it takes itself off every network; when it cannot, it says "refused" and
// ends with 3, showing nothing. It ends with 0 on "close", when the teacher closes its window and
// when its input closes (the main program is gone), and dies with the main program.
int main(int argc, char *argv[])
{
    if (!takeStandardOutput()) {
        std::perror("LocalPageViewer: standard output");
        return 2;
    }
    dieWithParent();
    if (argc != 2 || ::getppid() != pid_t(std::atoll(argv[1]))) {
        std::fprintf(stderr, "usage: LocalPageViewer <parent pid> (started by the main program)\n");
        return 2;
    }
    // First, while this is the process's only thread: no engine, no thread, no connection yet.
    QString why;
    if (!NetworkConfinement::enter(&why)) {
        std::fprintf(stderr, "LocalPageViewer: no network confinement (%s): no page is shown\n",
                     qPrintable(why));
        say("refused", {ViewerWords::encode(why)});
        return 3;
    }
    // Set again: the parent-death signal must outlive the change of namespace.
    dieWithParent();
    say("confined");

    // The engine shares its GL contexts; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LocalPageViewer"));
    app.setQuitOnLastWindowClosed(false);
    Termination::quitOnSignals();

    PageWindow window;
    QObject::connect(&window, &PageWindow::progress,
                     [](int percent) { say("progress", {QByteArray::number(percent)}); });
    QObject::connect(&window, &PageWindow::loaded, [](bool ok, const QUrl &url) {
        say("loaded", {ok ? "1" : "0", ViewerWords::encode(url.toString())});
    });
    QObject::connect(&window, &PageWindow::closedByTeacher, &app, [] {
        say("closed");
        QCoreApplication::exit(0);
    });
    say("window", {QByteArray::number(quint64(window.winId()))});

    LineReader reader;
    QObject::connect(&reader, &LineReader::inputClosed, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&reader, &LineReader::lineReceived, &window, [&window](const QList<QByteArray> &words) {
        const QByteArray verb = words.first();
        const int count = words.size() - 1;
        if (verb == "open" && count == 1) {
            window.open(ViewerWords::decode(words.at(1)));
        } else if (verb == "title" && count == 1) {
            window.setWindowTitle(ViewerWords::decode(words.at(1)));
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
                say("result", {id, ViewerWords::encode(QStringLiteral("[null]"))});
                return;
            }
            window.view()->runJavaScript(ViewerWords::decode(words.at(2)), [id](const QVariant &value) {
                const QJsonArray wrapped{QJsonValue::fromVariant(value)};
                say("result", {id, ViewerWords::encode(QString::fromUtf8(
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
