// A local page has no network route by any path of the web engine (it needs an X server): a page
// that reads its folder and tries to carry what it read out through a peer connection (a TURN
// server over TCP with the data as its user name, a TURN server whose host name is the data, a
// passive TCP candidate of a remote peer, STUN and TURN over UDP) reaches neither a listener on
// 127.0.0.2 nor the name server that the PC's look-ups go to, while its own reading of its folder
// works. The same page in an engine of the test's own process (the control: where pages were
// shown before) does reach them, so the test shows something.
//
// The name server: as root, the test runs in a mount namespace of its own whose /etc/resolv.conf
// names a counting server on a loopback address; the viewer program, started from it, would ask
// the same server were it on a network.
#include "courseware/htmlfileoperator.h"
#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"
#include "pagetestkit.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QNetworkDatagram>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr int kPageMs = 30000;
// How long a page is given to reach out once its peer connection is set up.
constexpr int kReachMs = 20000;
const char kNameServer[] = "127.83.0.53";

using PageTestKit::evaluate;
using PageTestKit::writeBytes;

// Why the name server cannot be the test's own; empty when it is.
QString &nameServerTrouble()
{
    static QString why;
    return why;
}

// Points the process's look-ups at kNameServer: a mount namespace of its own (root only) with
// a resolv.conf of the test's bound over the system's. Before any thread exists.
void useOwnNameServer()
{
    if (::geteuid() != 0) {
        nameServerTrouble() =
            QStringLiteral("not root: the system's resolv.conf cannot be replaced for the test");
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        nameServerTrouble() =
            QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    static QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("resolv.conf"));
    if (!writeBytes(conf, QByteArray("nameserver ") + kNameServer + "\noptions timeout:1 attempts:1\n") ||
        ::mount(QFile::encodeName(conf).constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        nameServerTrouble() =
            QStringLiteral("resolv.conf not replaced: %1").arg(QString::fromLocal8Bit(strerror(errno)));
}

// The page: reads its folder (its own XHR), then sets up the peer connection of the case.
QByteArray pageFor(const QString &route, quint16 port)
{
    QByteArray page = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
var x = new XMLHttpRequest(); x.open('GET', 'roster.txt', false); x.send();
window.ownRead = x.responseText;
var data = window.ownRead;
var hex = Array.from(data).map(function (c) { return c.charCodeAt(0).toString(16); }).join('');
window.state = 'started';
// The page's own interfaces are taken away before its scripts run; a frame it makes has them.
var frame = document.createElement('iframe');
document.body.appendChild(frame);
var Peer = frame.contentWindow.RTCPeerConnection;
function offer(pc) {
  pc.createDataChannel('x');
  return pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });
}
function done(p) {
  p.then(function () { window.state = 'set up'; }).catch(function (e) { window.state = 'error ' + e; });
}
try {
ROUTE
} catch (e) { window.state = 'no peer connection: ' + e; }
</script></body></html>)";
    QByteArray script;
    if (route == QLatin1String("turn over tcp")) {
        script = "var pc = new Peer({iceServers: [{urls: 'turn:127.0.0.2:PORT?transport=tcp', "
                 "username: data, credential: 'x'}], iceTransportPolicy: 'relay'});\ndone(offer(pc));";
    } else if (route == QLatin1String("turn host name")) {
        script = "var pc = new Peer({iceServers: [{urls: 'turn:' + hex + '.roster.test:PORT?transport=tcp', "
                 "username: 'u', credential: 'x'}], iceTransportPolicy: 'relay'});\ndone(offer(pc));";
    } else if (route == QLatin1String("passive tcp candidate")) {
        script = "var a = new Peer(), b = new Peer();\n"
                 "done(offer(a).then(function () { return b.setRemoteDescription(a.localDescription); })\n"
                 "  .then(function () { return b.createAnswer(); })\n"
                 "  .then(function (answer) { return b.setLocalDescription(answer).then(function () {\n"
                 "    return a.setRemoteDescription(answer); }); })\n"
                 "  .then(function () { return a.addIceCandidate({candidate: 'candidate:1 1 tcp 2128609279 "
                 "127.0.0.2 PORT typ host tcptype passive', sdpMid: "
                 "a.localDescription.sdp.match(/a=mid:(\\S+)/)[1], "
                 "sdpMLineIndex: 0}); }));";
    } else {
        script = "var pc = new Peer({iceServers: [{urls: 'stun:127.0.0.2:PORT'}, "
                 "{urls: 'turn:127.0.0.2:PORT?transport=udp', username: data, credential: "
                 "'p'}]});\ndone(offer(pc));";
    }
    page.replace("ROUTE", script);
    page.replace("PORT", QByteArray::number(port));
    return page;
}

} // namespace

class TestLocalPageNetworkX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = std::make_unique<QTemporaryDir>();
        WebPageViewLoader::setPluginDirectory(TestEnv::binaryDir() + QStringLiteral("/app/plugins"));
        LocalPageProcess::setProgram(TestEnv::binaryDir() + QStringLiteral("/app/LocalPageViewer"));
        if (!nameServerTrouble().isEmpty())
            qInfo().noquote() << "name server of the system's:" << nameServerTrouble();
    }

    void pageReachesNothing_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("inProcess");
        QTest::addColumn<bool>("ordinaryUser"); // the viewer run as uid 65534 (through a user namespace)
        for (const char *route :
             {"turn over tcp", "turn host name", "passive tcp candidate", "stun and turn over udp"}) {
            QTest::addRow("%s, viewer program", route) << QString::fromLatin1(route) << false << false;
            if (::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QTest::addRow("%s, viewer program as an ordinary user", route)
                    << QString::fromLatin1(route) << false << true;
            QTest::addRow("%s, control in the test's engine", route)
                << QString::fromLatin1(route) << true << false;
        }
    }
    void pageReachesNothing()
    {
        QFETCH(QString, route);
        QFETCH(bool, inProcess);
        QFETCH(bool, ordinaryUser);
        const bool udp = route.contains(QLatin1String("udp"));
        const bool named = route == QLatin1String("turn host name");
        if (named && !nameServerTrouble().isEmpty())
            QSKIP(
                qPrintable(QStringLiteral("the test's name server cannot be used: ") + nameServerTrouble()));

        ContactCounter listener;
        QUdpSocket datagrams;
        int datagramCount = 0;
        quint16 port = 0;
        if (udp) {
            QVERIFY(datagrams.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
            port = datagrams.localPort();
            connect(&datagrams, &QUdpSocket::readyRead, &datagrams, [&] {
                while (datagrams.hasPendingDatagrams()) {
                    datagrams.receiveDatagram();
                    ++datagramCount;
                }
            });
        } else {
            QVERIFY(listener.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
            port = listener.serverPort();
        }
        DnsCounter names;
        if (named)
            QVERIFY2(names.listen(QHostAddress(QString::fromLatin1(kNameServer)), 53),
                     "the test's name server");

        const QString folder = mDir->filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(folder + QStringLiteral("/roster.txt"), "ROSTER101"));
        const QString path = folder + QStringLiteral("/rtc.html");
        QVERIFY(writeBytes(path, pageFor(route, port)));

        // What reached out: bytes over TCP, datagrams, or questions to the name server.
        const auto reached = [&] {
            return named ? names.queries : udp ? datagramCount : int(listener.bytes);
        };
        std::unique_ptr<HtmlFileOperator> op;
        std::unique_ptr<WebPageView> own;
        std::function<QString(const QString &)> ask;
        if (inProcess) {
            own.reset(WebPageViewLoader::create());
            QVERIFY(own);
            own->resize(800, 600);
            own->show();
            bool loaded = false;
            own->setLoadFinishedHandler([&loaded](bool) { loaded = true; });
            own->load(QUrl::fromLocalFile(path));
            QTRY_VERIFY_WITH_TIMEOUT(loaded, kPageMs);
            ask = [&](const QString &script) { return evaluate(own.get(), script); };
        } else {
            if (ordinaryUser) {
                // Its page and its home must be readable and writable for it.
                const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                      QFileDevice::ExeGroup;
                QVERIFY(QFile::setPermissions(mDir->path(), open));
                QVERIFY(QFile::setPermissions(folder, open));
                for (const QString &file : {path, folder + QStringLiteral("/roster.txt")})
                    QVERIFY(QFile::setPermissions(file, open & ~QFileDevice::ExeOther));
                QVERIFY(QDir().mkpath(mDir->filePath(QStringLiteral("home"))));
                QVERIFY(QFile::setPermissions(mDir->filePath(QStringLiteral("home")),
                                              open | QFileDevice::WriteOther));
                const QString wrapper = mDir->filePath(QStringLiteral("LocalPageViewer"));
                QVERIFY(writeBytes(wrapper,
                                   QStringLiteral("#!/bin/sh\nexec env HOME=%1 setpriv --reuid 65534 "
                                                  "--regid 65534 --clear-groups %2 \"$@\"\n")
                                       .arg(mDir->filePath(QStringLiteral("home")),
                                            TestEnv::binaryDir() + QStringLiteral("/app/LocalPageViewer"))
                                       .toUtf8()));
                QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                LocalPageProcess::setProgram(wrapper);
            }
            op = std::make_unique<HtmlFileOperator>(path, nullptr);
            op->play();
            QVERIFY(op->viewer()->pageProcess());
            QTRY_VERIFY_WITH_TIMEOUT(op->viewer()->isLoaded(), kPageMs);
            HtmlViewer *viewer = op->viewer();
            ask = [viewer](const QString &script) { return evaluate(viewer, script); };
        }
        // The page's own reading of its folder works, and its peer connection is set up.
        QCOMPARE(ask(QStringLiteral("window.ownRead")), QStringLiteral("ROSTER101"));
        QTRY_VERIFY_WITH_TIMEOUT(ask(QStringLiteral("window.state")) != QLatin1String("started"), kPageMs);
        QCOMPARE(ask(QStringLiteral("window.state")), QStringLiteral("set up"));

        if (inProcess && !udp) {
            // Where pages were shown before, the page reaches out.
            if (!QTest::qWaitFor([&] { return reached() > 0; }, kReachMs)) {
                if (!PageTestKit::hasRouteBesidesLoopback())
                    QSKIP("no network interface besides loopback: the engine's peer connections gather "
                          "nothing here");
                QFAIL("the control reached nothing: the test would show nothing");
            }
            qInfo().noquote() << QStringLiteral("control, %1: %2 contacts, %3 bytes, %4 name queries %5")
                                     .arg(route)
                                     .arg(listener.contacts)
                                     .arg(listener.bytes)
                                     .arg(names.queries)
                                     .arg(names.names.join(QLatin1Char(' ')));
            if (named)
                QVERIFY(names.names.join(QLatin1Char(' ')).contains(QLatin1String("524f53544552313031")));
            return;
        }
        // Time for anything sent to arrive.
        QVERIFY(!QTest::qWaitFor([&] { return reached() > 0; }, inProcess ? 3000 : kReachMs / 2));
        qInfo().noquote() << QStringLiteral("%1, %2: %3 contacts, %4 bytes, %5 datagrams, %6 name queries")
                                 .arg(route, inProcess      ? QStringLiteral("control")
                                             : ordinaryUser ? QStringLiteral("viewer as uid 65534")
                                                            : QStringLiteral("viewer"))
                                 .arg(listener.contacts)
                                 .arg(listener.bytes)
                                 .arg(datagramCount)
                                 .arg(names.queries);
        QCOMPARE(listener.contacts, 0);
        QCOMPARE(datagramCount, 0);
        QCOMPARE(names.queries, 0);
        if (op)
            op->close();
        LocalPageProcess::setProgram(TestEnv::binaryDir() + QStringLiteral("/app/LocalPageViewer"));
    }
};

int main(int argc, char **argv)
{
    useOwnNameServer();
    // The web engine runs as root in the tests, without a GPU, and shares its GL contexts.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestLocalPageNetworkX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localpagenetwork_x11.moc"
