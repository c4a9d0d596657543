// The memory of a program that shows a web page of an address three times over, as three class
// tests do (open the paper, turn it to a question, close it): the resident (RSS) and proportional
// (PSS) memory of this process and of it with every process under it, before the first page, with
// each page shown and after each has closed. The pages show in the page viewer program, whose web
// engine ends with each window; for comparison, the same cycles in a web engine loaded into this
// process, as the program once showed them, which stays for the rest of the run.
//
// Usage: bench_webpagememory   (needs an X server: bash cmake/xvfbtest.sh 1920x1080
// build/bench/bench_webpagememory)

#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"
#include "httptestserver.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

const QByteArray kPaper = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>exam</title>
<script>function showQuestion(n) { document.getElementById('q').textContent = '第 ' + n + ' 题'; }</script>
</head><body style="font: 40px sans-serif; margin: 40px"><h1>单元测验</h1><p id="q">请等待老师出题</p>
<p>A. 4 &nbsp; B. 6 &nbsp; C. 7 &nbsp; D. 9</p></body></html>
)";

// A process's resident and proportional memory, in KiB.
struct Memory
{
    qint64 rss = 0;
    qint64 pss = 0;
};

Memory memoryOf(qint64 pid)
{
    Memory memory;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields.first() == "Rss:")
            memory.rss = fields.at(1).toLongLong();
        else if (fields.first() == "Pss:")
            memory.pss = fields.at(1).toLongLong();
    }
    return memory;
}

// One line: this process, and it with its descendants (how many there are beside it).
void report(const char *when)
{
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> tree;
    LocalPageProcess::treeMemory(self, &tree);
    Memory all;
    for (qint64 pid : qAsConst(tree)) {
        const Memory one = memoryOf(pid);
        all.rss += one.rss;
        all.pss += one.pss;
    }
    const Memory own = memoryOf(self);
    std::printf(
        "  %-22s program RSS %5lld MiB PSS %5lld MiB | with its %2d processes RSS %5lld MiB PSS %5lld MiB\n",
        when, own.rss >> 10, own.pss >> 10, int(tree.size() - 1), all.rss >> 10, all.pss >> 10);
    std::fflush(stdout);
}

bool onlyThisProcessLeft()
{
    QList<qint64> tree;
    LocalPageProcess::treeMemory(QCoreApplication::applicationPid(), &tree);
    return tree.size() == 1;
}

// A class test's paper in the page viewer: opened, turned to a question, closed.
bool viewerCycle(const QString &address, int cycle)
{
    QPointer<HtmlViewer> viewer = HtmlViewer::forPage(address, nullptr);
    viewer->setWindowState(Qt::WindowMaximized);
    viewer->loadUrl(address);
    viewer->show();
    if (!QTest::qWaitFor([&] { return viewer->isLoaded(); }, 60000))
        return false;
    viewer->goToPage(3);
    // Once the page has drawn its question.
    QTest::qWait(1000);
    report(qPrintable(QStringLiteral("page %1 shown").arg(cycle)));
    viewer->close();
    if (!QTest::qWaitFor([&] { return viewer.isNull() && onlyThisProcessLeft(); }, 20000))
        return false;
    report(qPrintable(QStringLiteral("page %1 closed").arg(cycle)));
    return true;
}

// The same in a web engine loaded into this process.
bool inProcessCycle(const QUrl &address, int cycle)
{
    auto window = std::make_unique<QWidget>();
    WebPageView *view = WebPageViewLoader::create(window.get());
    if (!view)
        return false;
    bool loaded = false;
    view->setLoadFinishedHandler([&loaded](bool) { loaded = true; });
    view->resize(QGuiApplication::primaryScreen()->availableGeometry().size());
    window->showMaximized();
    view->load(address);
    if (!QTest::qWaitFor([&] { return loaded; }, 60000))
        return false;
    view->runJavaScript(QStringLiteral("showQuestion(3)"), nullptr);
    QTest::qWait(1000);
    report(qPrintable(QStringLiteral("page %1 shown").arg(cycle)));
    view->setLoadFinishedHandler(nullptr);
    window.reset();
    // What the engine gives back when its last page goes, it has given back after a while.
    QTest::qWait(3000);
    report(qPrintable(QStringLiteral("page %1 closed").arg(cycle)));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // As the program does, for the in-process comparison's engine.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("BENCH_DEBUG"))
        qInstallMessageHandler(quietMessages);
    const QString appDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    LocalPageProcess::setProgram(appDir + QStringLiteral("/LocalPageViewer"));
    WebPageViewLoader::setPluginDirectory(appDir + QStringLiteral("/plugins"));
    HttpTestServer server;
    if (!server.listen())
        return 1;
    HttpTestServer::Response paper;
    paper.body = kPaper;
    paper.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8"));
    server.route("GET", QStringLiteral("/exam/paper.html"), paper);
    const QUrl address = server.url(QStringLiteral("/exam/paper.html"));

    std::printf("three class tests' papers in the page viewer program:\n");
    report("before");
    for (int cycle = 1; cycle <= 3; ++cycle) {
        if (!viewerCycle(address.toString(), cycle)) {
            std::fprintf(stderr, "page %d did not load or its viewer did not end\n", cycle);
            return 1;
        }
    }
    std::printf("the same in a web engine loaded into the program (the way before):\n");
    report("before");
    for (int cycle = 1; cycle <= 3; ++cycle) {
        if (!inProcessCycle(address, cycle)) {
            std::fprintf(stderr, "page %d did not load in the program's own engine\n", cycle);
            return 1;
        }
    }
    return 0;
}
