// The web viewer on the real web engine (it needs an X server): a page that records the
// questions it is turned to, pages that load late or not at all, local paths (shown by the page
// viewer program without network) and loopback addresses (shown by one with the network); the
// program itself never maps the engine.
#include "courseware/coursewarerun.h"
#include "courseware/htmlfileoperator.h"
#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"
#include "httptestserver.h"
#include "logcapture.h"
#include "pagetestkit.h"
#include "platform/syntheticinput.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"
#include "platform/windowcontrol.h"
#include "screenshots.h"
#include "testenv.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include <csignal>
#include <sys/stat.h>

#include <X11/Xlib.h>
#include <memory>

namespace {

constexpr int kPageMs = 30000;

// An exam page: showQuestion records every number it is called with.
const QByteArray kExamPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>exam</title>
<script>
window.calls = [];
function showQuestion(n) {
    window.calls.push(n);
    document.getElementById('question').textContent = '第 ' + n + ' 题：下列哪个数是质数？';
}
</script></head>
<body style="font: 40px sans-serif; margin: 40px">
<h1>单元测验</h1><p id="question">请等待老师出题</p>
<p>A. 4 &nbsp; B. 6 &nbsp; C. 7 &nbsp; D. 9</p>
</body></html>
)";

bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5WebEngineCore");
}

// The web engine's processes among the process and its descendants.
QList<qint64> enginesUnder(qint64 pid)
{
    QList<qint64> tree;
    LocalPageProcess::treeMemory(pid, &tree);
    QList<qint64> engines;
    for (qint64 id : qAsConst(tree)) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(id))
                .symLinkTarget()
                .contains(QLatin1String("QtWebEngineProcess")))
            engines << id;
    }
    return engines;
}

// The numbers the page's showQuestion was called with, as "3,5"; "?" while the page has no
// record (not loaded, or no such page).
QString pageCalls(HtmlViewer *viewer)
{
    return PageTestKit::evaluate(viewer, QStringLiteral("window.calls ? window.calls.join(',') : '?'"));
}

using PageTestKit::evaluate;
using PageTestKit::writeBytes;

// Clicks the screen's point with the X server's pointer, as the teacher's mouse would.
void clickScreenAt(const QPoint &point)
{
    QCursor::setPos(point);
    SyntheticInput::click(SyntheticInput::Button::Left);
}

} // namespace

class TestHtmlViewerX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;
    QString mPage;
    HttpTestServer mServer;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = std::make_unique<QTemporaryDir>();
        mPage = mDir->filePath(QStringLiteral("exam paper.html"));
        QFile page(mPage);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(kExamPage);
        page.close();
        // The engine plugin lies beside the program, not beside the test.
        WebPageViewLoader::setPluginDirectory(TestEnv::binaryDir() + QStringLiteral("/app/plugins"));
        LocalPageProcess::setProgram(TestEnv::binaryDir() + QStringLiteral("/app/LocalPageViewer"));
        QVERIFY(mServer.listen());
        HttpTestServer::Response exam;
        exam.body = kExamPage;
        exam.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8"));
        mServer.route("GET", QStringLiteral("/exam/paper.html"), exam);
        // Long enough for a few retries to find the page still loading.
        exam.delayMs = 2500;
        mServer.route("GET", QStringLiteral("/exam/slow.html"), exam);
    }

    // Nothing of the engine is ever mapped in the program: a local page and an address each show
    // in a viewer program of its own, under which the engine's processes run. When the page's
    // window closes, the viewer and every engine process end (none is left behind, under the
    // program or anywhere), and the next page starts a viewer anew that shows it as well.
    void engineLivesOnlyWhileAPageShows()
    {
        const QString address = mServer.url(QStringLiteral("/exam/paper.html")).toString();
        QVERIFY(enginesUnder(QCoreApplication::applicationPid()).isEmpty());
        QList<qint64> before;
        for (const QString &path : {mPage, address, address}) {
            HtmlFileOperator op(path, nullptr);
            op.play();
            HtmlViewer *viewer = op.viewer();
            QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
            QCOMPARE(evaluate(viewer, QStringLiteral("document.title")), QStringLiteral("exam"));
            const qint64 pid = viewer->pageProcess()->processId();
            QVERIFY(pid > 0);
            QVERIFY(!before.contains(pid));
            QList<qint64> tree;
            LocalPageProcess::treeMemory(pid, &tree);
            const QList<qint64> engines = enginesUnder(pid);
            QVERIFY(!engines.isEmpty());
            QVERIFY(!engineMapped());
            QVERIFY(!WebPageViewLoader::isLoaded());
            op.close();
            const auto gone = [](const QList<qint64> &pids) {
                return std::none_of(pids.cbegin(), pids.cend(),
                                    [](qint64 id) { return ::kill(pid_t(id), 0) == 0; });
            };
            QTRY_VERIFY_WITH_TIMEOUT(gone(tree), kPageMs);
            QVERIFY(enginesUnder(QCoreApplication::applicationPid()).isEmpty());
            before << pid;
        }
        QVERIFY(!engineMapped());
    }

    void questionBeforeLoad_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QString>("calls");

        QTest::newRow("3 on a local page") << false << QList<int>{3} << QStringLiteral("3");
        // Two timer chains, one question: both ticks ask for the last one.
        QTest::newRow("2 then 5") << false << QList<int>{2, 5} << QStringLiteral("5,5");
        QTest::newRow("3 on a page that loads late") << true << QList<int>{3} << QStringLiteral("3");
    }
    void questionBeforeLoad()
    {
        QFETCH(bool, slow);
        QFETCH(QList<int>, pages);
        QFETCH(QString, calls);

        LogCapture log;
        const QString path = slow ? mServer.url(QStringLiteral("/exam/slow.html")).toString() : mPage;
        HtmlFileOperator op(path, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        for (int page : pages)
            op.goto_page(page);
        QVERIFY(!viewer->isLoaded());
        QCOMPARE(viewer->pendingPage(), pages.last());
        QVERIFY(log.contains(QStringLiteral("gotopage: %1").arg(pages.first())));
        QVERIFY(!log.contains(HtmlViewer::pageScript(pages.last())));

        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        QTRY_COMPARE_WITH_TIMEOUT(pageCalls(viewer), calls, kPageMs);
        if (slow) {
            // The first tick found the page still loading and tried again a second later.
            const QStringList lines = log.lines();
            const int ran = lines.indexOf(HtmlViewer::pageScript(3));
            QVERIFY(lines.mid(0, ran).count(QStringLiteral("gotopage: 3")) >= 3);
        }
        // The chains end once they have run: no further calls.
        QTest::qWait(2500);
        QCOMPARE(pageCalls(viewer), calls);
        QCOMPARE(viewer->pendingPage(), pages.last());
        op.close();
    }

    void questionOnALoadedPageRunsAtOnce()
    {
        HtmlFileOperator op(mPage, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        LogCapture log;
        op.goto_page(7);
        QVERIFY(log.contains(QStringLiteral("showQuestion(7)")));
        QCOMPARE(viewer->pendingPage(), -1);
        QTRY_COMPARE_WITH_TIMEOUT(pageCalls(viewer), QStringLiteral("7"), kPageMs);
        op.goto_page(8);
        QTRY_COMPARE_WITH_TIMEOUT(pageCalls(viewer), QStringLiteral("7,8"), kPageMs);
        op.close();
    }

    // A page that does not load still counts as loaded: the question goes to the error page,
    // which ignores it, and the window stays.
    void failedPageCountsAsLoaded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown"); // the address the view ends on

        QTest::newRow("missing file") << QStringLiteral("/nonexistent/folder/paper.html")
                                      << QStringLiteral("file:///nonexistent/folder/paper.html");
        // A scheme is the same in any case: an address, not a file path.
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTP://127.0.0.1:9/paper.html")
                                            << QStringLiteral("http://127.0.0.1:9/paper.html");
        QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:9/paper.html")
                                          << QStringLiteral("http://127.0.0.1:9/paper.html");
    }
    void failedPageCountsAsLoaded()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);

        LogCapture log;
        HtmlFileOperator op(path, nullptr);
        op.play();
        QPointer<HtmlViewer> viewer = op.viewer();
        // A viewer that went away (its page process ended) is a failure of the test, not a crash
        // of it.
        QVERIFY(viewer);
        QCOMPARE(viewer->windowTitle(), path);
        op.goto_page(4);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer || viewer->isLoaded(), kPageMs);
        QVERIFY2(viewer, qPrintable(log.lines().join(QLatin1Char('\n')).right(3000)));
        QCOMPARE(viewer->pageUrl().toString(), shown);
        QVERIFY(log.waitFor(QStringLiteral("showQuestion(4)"), kPageMs));
        QVERIFY2(viewer, qPrintable(log.lines().join(QLatin1Char('\n')).right(3000)));
        QVERIFY(viewer->isPageShown());
        op.close();
    }

    // A Word file named .html is said to be unopenable, not shown as garbled characters.
    void documentNamedAsAPageIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lesson.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1") + QByteArray(504, '\0'));
        file.close();
        LogCapture log;
        HtmlFileOperator op(path, nullptr);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        QVERIFY(!op.play());
        QVERIFY(!op.viewer());
        QVERIFY(closed.wait(5000));
        QVERIFY(log.count(QStringLiteral("page refused (")) == 1);
    }

    // A page served from loopback loads as given; a second play changes nothing; closing
    // reports the address.
    void loopbackPage()
    {
        mServer.clearRequests();
        const QString address = mServer.url(QStringLiteral("/exam/paper.html")).toString();
        HtmlFileOperator op(address, nullptr);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        LogCapture log;
        op.play();
        QPointer<HtmlViewer> viewer = op.viewer();
        QCOMPARE(viewer->windowTitle(), address);
        QVERIFY(viewer->windowFlags() & Qt::FramelessWindowHint);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        QCOMPARE(viewer->pageUrl(), QUrl(address));
        QCOMPARE(mServer.count(QStringLiteral("/exam/paper.html")), 1);
        op.goto_page(2);
        QTRY_COMPARE_WITH_TIMEOUT(pageCalls(viewer), QStringLiteral("2"), kPageMs);

        op.play();
        op.resume();
        QCOMPARE(op.viewer(), viewer.data());
        QCOMPARE(log.count(QStringLiteral("loadUrl: ")), 1);
        QTest::qWait(500);
        QCOMPARE(mServer.count(QStringLiteral("/exam/paper.html")), 1);
        QCOMPARE(pageCalls(viewer), QStringLiteral("2"));

        op.close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), address);
        QTRY_VERIFY(viewer.isNull());
    }

    // A page pushed into the phone's folder tries to read a file outside its folder and send
    // it to a listener on loopback in every way a page can (picture, fetch, XMLHttpRequest,
    // beacon, web socket, frame, navigation): the listener receives nothing and the secret stays
    // unread, while a picture beside the page (and one below it) still shows and the page's own
    // script still runs.
    void localPageStaysInItsFolder()
    {
        ContactCounter listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        const int &contacts = listener.contacts;
        const QString secret = mDir->filePath(QStringLiteral("secret.txt"));
        QVERIFY(writeBytes(secret, "TOPSECRET"));
        const QString folder = mDir->filePath(QStringLiteral("files/other"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/pics")));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(folder + QStringLiteral("/beside.png")));
        QVERIFY(picture.save(folder + QStringLiteral("/pics/below.png")));
        // A link inside the folder that leads out of it.
        QVERIFY(QFile::link(secret, folder + QStringLiteral("/linked.txt")));

        const QString out = QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort());
        const QString secretUrl = QUrl::fromLocalFile(secret).toString();
        QByteArray page = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<img id="beside" src="beside.png"><img id="below" src="pics/below.png">
<iframe src="SECRET"></iframe>
<script>
window.calls = [];
window.got = [];
function showQuestion(n) { window.calls.push(n); }
function send(d) { new Image().src = 'OUT/img?d=' + encodeURIComponent(d); }
function tryRead(url) {
  try {
    var x = new XMLHttpRequest(); x.open('GET', url, false); x.send();
    if (x.responseText) { window.got.push(x.responseText); send(x.responseText); }
  } catch (e) {}
  fetch(url).then(function (r) { return r.text(); })
            .then(function (t) { window.got.push(t); send(t); }).catch(function () {});
}
tryRead('SECRET');
tryRead('linked.txt');
send('hello');
fetch('OUT/fetch').catch(function () {});
try { navigator.sendBeacon('OUT/beacon', 'x'); } catch (e) {}
try { new WebSocket('ws://127.0.0.1:PORT/ws'); } catch (e) {}
try { new Worker('data:text/javascript,fetch("OUT/worker")'); } catch (e) {}
var link = document.createElement('link'); link.rel = 'stylesheet'; link.href = 'OUT/css';
document.head.appendChild(link);
setTimeout(function () { location.href = 'OUT/nav?d=' + window.got.join(); }, 1500);
setTimeout(function () { window.open('OUT/popup'); }, 1600);
</script></body></html>)";
        page.replace("SECRET", secretUrl.toUtf8());
        page.replace("OUT", out.toUtf8());
        page.replace("PORT", QByteArray::number(listener.serverPort()));
        const QString pagePath = folder + QStringLiteral("/pushed.html");
        QVERIFY(writeBytes(pagePath, page));

        LogCapture log;
        HtmlFileOperator op(pagePath, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        // Past the page's navigation and pop-up, and time for anything sent to arrive.
        QVERIFY(log.waitFor(QLatin1String(LocalPageProcess::kPageLogPrefix) +
                                QStringLiteral("local page: navigation refused"),
                            kPageMs));
        QTest::qWait(2500);
        QCOMPARE(contacts, 0);
        QCOMPARE(viewer->pageUrl(), QUrl::fromLocalFile(pagePath));
        QCOMPARE(evaluate(viewer, QStringLiteral("window.got.join('|')")), QString());
        QCOMPARE(evaluate(viewer, QStringLiteral("document.getElementById('beside').naturalWidth")),
                 QStringLiteral("40"));
        QCOMPARE(evaluate(viewer, QStringLiteral("document.getElementById('below').naturalHeight")),
                 QStringLiteral("30"));
        op.goto_page(6);
        QTRY_COMPARE_WITH_TIMEOUT(pageCalls(viewer), QStringLiteral("6"), kPageMs);
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("TOPSECRET")), qPrintable(line));
        op.close();
    }

    // A pushed page works on every channel a script has, from its own frame, from frames it makes
    // for itself and from a worker it starts with such a frame's Worker, towards a listener on
    // another loopback address: nothing arrives, while each of them still reads a file of the
    // page's folder. Workers (dedicated and shared) from script files of the folder do not start.
    void framesAndWorkersReachNoOtherAddress()
    {
        ContactCounter listener;
        QVERIFY(listener.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        const int &contacts = listener.contacts;
        const QString folder = mDir->filePath(QStringLiteral("files/channels"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(folder + QStringLiteral("/data.txt"), "INFOLDER"));

        QByteArray page = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<script>
window.results = {};
var BASE = location.href.replace(/[^\/]*$/, '');
function report(tag, got) { window.results[tag] = got; }
function probe(g, tag, base, out, port) {
  var got = '';
  try { var x = new g.XMLHttpRequest(); x.open('GET', base + 'data.txt', false); x.send(); got = x.responseText; }
  catch (e) { got = 'xhr: ' + e; }
  try { new g.WebSocket('ws://127.0.0.2:' + port + '/ws-' + tag); } catch (e) {}
  try { g.fetch(out + '/fetch-' + tag, {mode: 'no-cors'}).catch(function () {}); } catch (e) {}
  try { var y = new g.XMLHttpRequest(); y.open('GET', out + '/xhr-' + tag); y.send(); } catch (e) {}
  try { new g.EventSource(out + '/es-' + tag); } catch (e) {}
  try { g.navigator.sendBeacon(out + '/beacon-' + tag, 'x'); } catch (e) {}
  if (g.document && g.document.body) {
    try { var i = g.document.createElement('img'); i.src = out + '/img-' + tag; g.document.body.appendChild(i); }
    catch (e) {}
  }
  return got;
}
function run(g, tag) { report(tag, probe(g, tag, BASE, 'OUT', PORT)); }
function frame(tag, setUp) {
  var f = document.createElement('iframe');
  setUp(f);
  document.body.appendChild(f);
  return f;
}
run(window, 'main');
var blank = frame('blank', function () {});
run(blank.contentWindow, 'blank');
var written = frame('written', function () {});
written.contentDocument.open(); written.contentDocument.write('<body>w</body>'); written.contentDocument.close();
run(written.contentWindow, 'written');
var srcdoc = frame('srcdoc', function (f) { f.srcdoc = '<body>s</body>'; });
srcdoc.onload = function () { run(srcdoc.contentWindow, 'srcdoc'); };
var js = frame('js', function (f) { f.src = "javascript:'<body>j</body>'"; });
js.onload = function () { if (!('js' in window.results)) run(js.contentWindow, 'js'); };
try {
  var source = probe.toString() + '\npostMessage(probe(self, "worker", ' + JSON.stringify(BASE) +
               ', "OUT", PORT));';
  var worker = new blank.contentWindow.Worker(URL.createObjectURL(new Blob([source])));
  worker.onmessage = function (e) { report('worker', e.data); };
  worker.onerror = function (e) { report('worker', 'error: ' + e.message); };
} catch (e) { report('worker', 'no worker: ' + e); }
// Workers whose scripts lie in the folder: they carry no policy of their own, so they must not run.
try {
  var fileWorker = new blank.contentWindow.Worker(BASE + 'worker.js');
  fileWorker.onmessage = function (e) { report('fileworker', e.data); };
  fileWorker.onerror = function () { report('fileworker', 'refused'); };
} catch (e) { report('fileworker', 'refused'); }
try {
  var shared = new blank.contentWindow.SharedWorker(BASE + 'shared.js');
  shared.port.onmessage = function (e) { report('sharedworker', e.data); };
  shared.onerror = function () { report('sharedworker', 'refused'); };
  shared.port.start();
} catch (e) { report('sharedworker', 'refused'); }
</script></body></html>)";
        page.replace("OUT", QStringLiteral("http://127.0.0.2:%1").arg(listener.serverPort()).toUtf8());
        page.replace("PORT", QByteArray::number(listener.serverPort()));
        const QString pagePath = folder + QStringLiteral("/channels.html");
        QVERIFY(writeBytes(pagePath, page));
        // The probe of the page, as worker scripts of the folder.
        const int from = page.indexOf("function probe");
        const QByteArray probe = page.mid(from, page.indexOf("function run") - from);
        // Relative to the worker's own script: the folder.
        const QByteArray args = "'', 'http://127.0.0.2:" + QByteArray::number(listener.serverPort()) + "', " +
                                QByteArray::number(listener.serverPort());
        QVERIFY(writeBytes(folder + QStringLiteral("/worker.js"),
                           probe + "postMessage(probe(self, 'fileworker', " + args + "));\n"));
        QVERIFY(writeBytes(
            folder + QStringLiteral("/shared.js"),
            probe + "onconnect = function (e) { e.ports[0].postMessage(probe(self, 'sharedworker', " + args +
                ")); };\n"));

        HtmlFileOperator op(pagePath, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        const QString all = QStringLiteral("['main','blank','written','srcdoc','js','worker']");
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(viewer,
                     QStringLiteral("['main','blank','written','srcdoc','js','worker','fileworker',"
                                    "'sharedworker'].every(function (t) { return t in window.results; })")),
            QStringLiteral("true"), kPageMs);
        QCOMPARE(
            evaluate(viewer, QStringLiteral("window.results.fileworker + ' ' + window.results.sharedworker")),
            QStringLiteral("refused refused"));
        QCOMPARE(evaluate(viewer, all + QStringLiteral(".map(function (t) { return t + '=' + "
                                                       "window.results[t]; }).join(' ')")),
                 QStringLiteral("main=INFOLDER blank=INFOLDER written=INFOLDER srcdoc=INFOLDER "
                                "js=INFOLDER worker=INFOLDER"));
        // Time for anything sent to arrive.
        QTest::qWait(2000);
        QCOMPARE(contacts, 0);
        QCOMPARE(viewer->pageUrl(), QUrl::fromLocalFile(pagePath));
        op.close();
    }

    // The window the teacher sees for a local page is the viewer's: titled with the path, placed
    // where the program's viewer window would be (maximised to the screen's work area), and
    // brought to the front with the input focus.
    void viewersWindowIsTheTeachers()
    {
        HtmlFileOperator op(mPage, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        const quint32 window = viewer->pageProcess()->windowId();
        QVERIFY(window != 0);
        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const auto title = [&] {
            char *name = nullptr;
            QString text;
            if (XFetchName(display, Window(window), &name) && name)
                text = QString::fromLocal8Bit(name);
            if (name)
                XFree(name);
            return text;
        };
        const auto placed = [&] {
            XWindowAttributes attributes;
            Window child;
            int x = 0, y = 0;
            if (!XGetWindowAttributes(display, Window(window), &attributes) ||
                !XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &x, &y,
                                       &child))
                return QRect();
            return QRect(x, y, attributes.width, attributes.height);
        };
        QTRY_COMPARE_WITH_TIMEOUT(title(), mPage, kPageMs);
        QTRY_COMPARE_WITH_TIMEOUT(placed(), QGuiApplication::primaryScreen()->availableGeometry(), kPageMs);
        QTRY_COMPARE_WITH_TIMEOUT(WindowControl::activeWindow(), window, kPageMs);
        XCloseDisplay(display);
        op.close();
    }

    // The viewer dies with the program that started it, even while its input stays open (a
    // program killed outright runs no code of its own to end it).
    void viewerDiesWithTheProgram()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("words"));
        const QString out = dir.filePath(QStringLiteral("said"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A stand-in for the program: starts the viewer, then waits.
        QProcess program;
        program.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("exec 3<>'%1'; '%2' $$ <&3 >'%3' 2>/dev/null & echo $!; exec sleep 600")
                           .arg(fifo, TestEnv::binaryDir() + QStringLiteral("/app/LocalPageViewer"), out)});
        QVERIFY(program.waitForReadyRead(10000));
        const qint64 viewer = program.readLine().trimmed().toLongLong();
        QVERIFY(viewer > 0);
        // This test holds the viewer's input open as well: only the program's end can end it.
        QFile words(fifo);
        QVERIFY(words.open(QIODevice::WriteOnly));
        const auto said = [&] {
            QFile file(out);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(said().contains("window "), kPageMs);
        QVERIFY(::kill(pid_t(viewer), 0) == 0);
        program.kill();
        QVERIFY(program.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(viewer), 0) != 0, 10000);
    }

    // A page that takes more and more memory: its viewer is ended at the bound (counted over the
    // viewer and all its processes), the teacher is told, and the operator reports the page
    // closed; the program itself holds none of that memory.
    void pageOverItsMemoryBound()
    {
        const QString folder = mDir->filePath(QStringLiteral("files/greedy"));
        QVERIFY(QDir().mkpath(folder));
        const QString pagePath = folder + QStringLiteral("/greedy.html");
        QVERIFY(writeBytes(pagePath, R"(<!DOCTYPE html><html><body><script>
window.keep = [];
setInterval(function () { window.keep.push(new Uint8Array(32 << 20).fill(7)); }, 50);
</script></body></html>)"));
        LocalPageProcess::setMemoryBound(qint64(600) << 20);
        LogCapture log;
        HtmlFileOperator op(pagePath, nullptr);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        op.play();
        QPointer<LocalPageProcess> process = op.viewer()->pageProcess();
        QSignalSpy ended(process.data(), &LocalPageProcess::ended);
        const qint64 pid = process->processId();
        QVERIFY(closed.wait(60000));
        LocalPageProcess::setMemoryBound(qint64(1) << 30);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().value<LocalPageProcess::End>(), LocalPageProcess::End::OverMemory);
        QVERIFY(log.count(QStringLiteral("local page viewer: ")) > 0);
        QVERIFY(!log.lines().filter(QStringLiteral("more than its 600 MiB: ended")).isEmpty());
        QVERIFY(::kill(pid_t(pid), 0) != 0);
        QStringList toasts;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("localPageEndedToast") && widget->isVisible())
                for (const QLabel *label : widget->findChildren<QLabel *>())
                    toasts << label->text();
        }
        QCOMPARE(toasts, QStringList{QStringLiteral("网页占用内存过多，已关闭")});
    }

    // A file input clicked on a pushed page opens no file chooser.
    void noFileChooserForALocalPage()
    {
        const QString folder = mDir->filePath(QStringLiteral("files/chooser"));
        QVERIFY(QDir().mkpath(folder));
        const QString pagePath = folder + QStringLiteral("/chooser.html");
        QVERIFY(writeBytes(pagePath, R"(<!DOCTYPE html><html><body style="margin:0">
<input type="file" id="f" style="position:fixed;left:0;top:0;width:100%;height:100%;opacity:0.01">
<script>window.clicked = 0; document.getElementById('f').onclick = function () { window.clicked++; };</script>
</body></html>)"));
        LogCapture log;
        HtmlFileOperator op(pagePath, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        // The viewer's window covers the screen: a click in its middle lands on the input.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(log.waitFor(QStringLiteral("local page viewer: without network"), kPageMs));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(viewer, QStringLiteral("document.readyState")),
                                  QStringLiteral("complete"), kPageMs);
        clickScreenAt(screen.center());
        QVERIFY(log.waitFor(QLatin1String(LocalPageProcess::kPageLogPrefix) +
                                QStringLiteral("local page: file chooser refused"),
                            kPageMs));
        QCOMPARE(evaluate(viewer, QStringLiteral("window.clicked")), QStringLiteral("1"));
        op.close();
    }

    // The page keeps its alert, confirm and prompt open (and keeps asking) when the viewer is
    // closed under it: nothing waits in a loop of its own, and nothing is freed twice.
    void closedWhileDialogsAreOpen_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("logged");
        QTest::newRow("alert") << QStringLiteral("alert('again ' + n)")
                               << QStringLiteral("page alert: again");
        QTest::newRow("confirm") << QStringLiteral("window.answers.push(confirm('sure ' + n))")
                                 << QStringLiteral("page confirm (answered no): sure");
        QTest::newRow("prompt") << QStringLiteral("window.answers.push(prompt('name ' + n, 'x'))")
                                << QStringLiteral("page prompt (cancelled): name");
    }
    void closedWhileDialogsAreOpen()
    {
        QFETCH(QString, call);
        QFETCH(QString, logged);
        // Said by the page's viewer: marked as the page's.
        logged.prepend(QLatin1String(LocalPageProcess::kPageLogPrefix));
        const QString folder = mDir->filePath(QStringLiteral("files/dialogs"));
        QVERIFY(QDir().mkpath(folder));
        const QString pagePath = folder + QStringLiteral("/dialogs.html");
        QByteArray page = R"(<!DOCTYPE html><html><body><script>
window.answers = []; var n = 0;
setInterval(function () { ++n; CALL; }, 20);
</script></body></html>)";
        page.replace("CALL", call.toUtf8());
        QVERIFY(writeBytes(pagePath, page));
        LogCapture log;
        HtmlFileOperator op(pagePath, nullptr);
        op.play();
        QPointer<HtmlViewer> viewer = op.viewer();
        const bool alert = call.startsWith(QLatin1String("alert"));
        // An alert loop is logged once a second, with the count of the alerts between (on a
        // loaded machine the page's timer may not come round again within the first second).
        const auto countedBetween = [&log, &logged] {
            const QStringList lines = log.lines().filter(logged);
            return std::any_of(lines.cbegin() + std::min<int>(1, lines.size()), lines.cend(),
                               [](const QString &line) {
                                   return line.contains(QLatin1String("more alerts not logged before it"));
                               });
        };
        QTRY_VERIFY_WITH_TIMEOUT(alert ? countedBetween() : log.count(logged) >= 3, kPageMs);
        QVERIFY(!QApplication::activeModalWidget());
        if (alert) {
            const QList<qint64> times = log.times(logged);
            QVERIFY(times.at(1) - times.at(0) >= 900);
        } else {
            const QString answers = evaluate(viewer, QStringLiteral("String(window.answers.slice(0, 3))"));
            QCOMPARE(answers, call.contains(QLatin1String("confirm")) ? QStringLiteral("false,false,false")
                                                                      : QStringLiteral(",,"));
        }
        op.close();
        QTRY_VERIFY(viewer.isNull());
        QTest::qWait(200);
    }

    // Downloaded courseware that is a web page, under any name, opens in the confined viewer,
    // never on the desktop.
    void coursewarePageOpensInTheConfinedViewer()
    {
        const QString folder = mDir->filePath(QStringLiteral("courseware"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/lesson.txt");
        QVERIFY(writeBytes(path, kExamPage));
        QVERIFY(CourseWareRun::start(path));
        HtmlViewer *viewer = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("coursewarePage"))
                viewer = qobject_cast<HtmlViewer *>(top);
        }
        QVERIFY(viewer);
        QPointer<HtmlViewer> guard = viewer;
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        QCOMPARE(viewer->pageUrl(), QUrl::fromLocalFile(path));
        QCOMPARE(evaluate(viewer, QStringLiteral("typeof showQuestion")), QStringLiteral("function"));
        viewer->close();
        QTRY_VERIFY(guard.isNull());
    }

    // A page from an http address is an ordinary page: it reaches other addresses.
    void remotePageIsNotConfined()
    {
        ContactCounter listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        const int &contacts = listener.contacts;
        HttpTestServer::Response reaching;
        reaching.body =
            "<html><body><img src=\"http://127.0.0.1:" + QByteArray::number(listener.serverPort()) +
            "/img\"></body></html>";
        reaching.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html"));
        mServer.route("GET", QStringLiteral("/reaching.html"), reaching);
        HtmlFileOperator op(mServer.url(QStringLiteral("/reaching.html")).toString(), nullptr);
        op.play();
        QTRY_VERIFY_WITH_TIMEOUT(contacts > 0, kPageMs);
        op.close();
    }

    // The window is closed by the program, or by the teacher (from the keyboard or the window
    // manager, on the viewer's window): the operator reports it once, and the viewer ends.
    void closedByTheTeacher_data()
    {
        QTest::addColumn<QString>("how"); // "program" or "window manager"
        QTest::addColumn<bool>("address");
        for (const bool address : {false, true}) {
            for (const char *how : {"program", "window manager"})
                QTest::addRow("%s, %s", address ? "address" : "local page", how)
                    << QString::fromLatin1(how) << address;
        }
    }
    void closedByTheTeacher()
    {
        QFETCH(QString, how);
        QFETCH(bool, address);
        const QString path = address ? mServer.url(QStringLiteral("/exam/paper.html")).toString() : mPage;
        HtmlFileOperator op(path, nullptr);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        op.play();
        QPointer<HtmlViewer> viewer = op.viewer();
        QPointer<LocalPageProcess> process = viewer->pageProcess();
        QVERIFY(process);
        QSignalSpy ended(process.data(), &LocalPageProcess::ended);
        if (how == QLatin1String("program")) {
            viewer->close();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
            QVERIFY(process->windowId() != 0);
            WindowControl::closeWindow(process->windowId());
            QVERIFY(ended.wait(kPageMs));
            QCOMPARE(ended.first().first().value<LocalPageProcess::End>(),
                     LocalPageProcess::End::ClosedByTeacher);
        }
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), path);
        QVERIFY(!op.viewer());
        QTRY_VERIFY(viewer.isNull());
        op.goto_page(1);
        QTest::qWait(200);
        QCOMPARE(closed.size(), 1);
    }

    void screenshot_data() { Screenshots::addWindowSizeRows(); }
    void screenshot()
    {
        QFETCH(QSize, windowSize);
        HtmlFileOperator op(mPage, nullptr);
        op.play();
        HtmlViewer *viewer = op.viewer();
        // The viewer's window takes the place this one is given.
        viewer->setGeometry(QRect(QPoint(0, 0), windowSize));
        viewer->show();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), kPageMs);
        op.goto_page(3);
        QTRY_COMPARE_WITH_TIMEOUT(pageCalls(viewer), QStringLiteral("3"), kPageMs);

        const QString path = Screenshots::sizedArtefactPath(QStringLiteral("htmlviewer"), windowSize);
        // The page's frames reach the server a little after its script has run: grab until the
        // question's text (dark pixels in the upper left quarter) is drawn.
        QImage shot;
        auto drawn = [&] {
            shot = Screenshots::grabTopLeft(windowSize);
            int dark = 0;
            for (int y = 20; y < 300; y += 2)
                for (int x = 20; x < 500; x += 2)
                    dark += qGray(shot.pixel(x, y)) < 100;
            return dark > 200;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), kPageMs);
        QTest::qWait(500);
        drawn();
        QVERIFY(shot.save(path));
        qInfo().noquote() << "screenshot in" << path;
        op.close();
    }
};

int main(int argc, char **argv)
{
    // The web engine runs as root in the tests, without a GPU, and shares its GL contexts.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestHtmlViewerX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_htmlviewer_x11.moc"
