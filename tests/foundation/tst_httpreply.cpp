// The program's own HTTP replies against a loopback server: how each kind of answer ends, error
// statuses, redirects left to the caller, cookies, forms, abort, and a bounded read buffer.
#include "foundation/httpaccessmanager.h"
#include "httptestserver.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

namespace {

// 26 bytes long, which the piece and drop sizes in the rows below are measured against.
const QByteArray kJson = R"({"code":0,"datas":[1,2,3]})";

// What one request left behind. The defaults are what fetch() returns when no finished signal
// comes, so a count of 0 then fails the caller's check.
struct Ended
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    int finishedSignals = 0;
    int managerFinished = 0;
};

// Sends one GET and runs the event loop until it ends. The body is gathered as it arrives and
// topped up at the end, so bytes still waiting in the reply when it finishes are not lost.
Ended fetch(HttpAccessManager &manager, const QUrl &url)
{
    Ended e;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    // The manager is shared by several fetches, so only signals about this reply count. With the
    // reply as context, the connection goes away when the reply is deleted.
    QObject::connect(&manager, &QNetworkAccessManager::finished, reply,
                     [&e, reply](QNetworkReply *r) { e.managerFinished += r == reply ? 1 : 0; });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&e, reply] { e.body += reply->readAll(); });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(10000))
        return e;
    // Gives a second, unwanted finished signal time to arrive, so that the counts can reveal it.
    QTest::qWait(20);
    e.body += reply->readAll();
    e.error = reply->error();
    e.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    e.finishedSignals = finished.size();
    delete reply;
    return e;
}

} // namespace

class TestHttpReply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void refusedConnection();
    void redirectIsLeftToTheCaller();
    void cookiesGoThroughTheJar();
    void formIsSent();
    void abortEndsOnce();
    void boundedReadBufferLosesNothing();
};

void TestHttpReply::answers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    // Kept as an int so that the enum needs no conversion of its own in the table.
    QTest::addColumn<int>("error");
    // What the client gets of the server's JSON body.
    QTest::addColumn<QByteArray>("body");
    const QByteArray json = kJson;
    QTest::newRow("whole") << "whole" << 200 << int(QNetworkReply::NoError) << json;
    QTest::newRow("whole, chunked in pieces") << "chunked" << 200 << int(QNetworkReply::NoError) << json;
    // The client gets every byte the server sent and still must report an error, because the
    // answer stopped short of what it announced. The status stays 200, so a caller looking only at
    // status and body would not notice.
    QTest::newRow("short of its length") << "cut" << 200 << int(QNetworkReply::RemoteHostClosedError) << json;
    QTest::newRow("closing chunk missing")
        << "chunked cut" << 200 << int(QNetworkReply::RemoteHostClosedError) << json;
    QTest::newRow("reset after the body")
        << "reset" << 200 << int(QNetworkReply::RemoteHostClosedError) << json;
    // Only the first 7 of the 26 bytes arrive, that is {"code" without the colon, and they remain
    // readable despite the error.
    QTest::newRow("dropped mid-body")
        << "drop" << 200 << int(QNetworkReply::RemoteHostClosedError) << json.left(7);
    // An error status sets the error but does not take the page away from the caller.
    QTest::newRow("not found, page readable")
        << "404" << 404 << int(QNetworkReply::ContentNotFoundError) << json;
    QTest::newRow("server error") << "500" << 500 << int(QNetworkReply::InternalServerError) << json;
}

// Each kind is asked several times on one manager: a cut must show every time, not by luck of
// how the close met the last bytes.
void TestHttpReply::answers()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    HttpTestServer server;
    QVERIFY(server.listen());
    HttpTestServer::Response r;
    r.body = kJson;
    r.status = status;
    // Matches both "chunked" and "chunked cut"; only the first is also sent in pieces, six of them
    // at 5 bytes each.
    r.chunked = kind.startsWith(QLatin1String("chunked"));
    if (kind == QLatin1String("chunked")) {
        r.pieceBytes = 5;
        r.pieceDelayMs = 1;
    }
    // Covers "cut", "chunked cut" and "reset", the three kinds that deliver the whole JSON and
    // then end wrongly.
    r.cutShort = kind.endsWith(QLatin1String("cut")) || kind == QLatin1String("reset");
    r.reset = kind == QLatin1String("reset");
    if (kind == QLatin1String("drop"))
        r.dropAfterBytes = 7;
    server.route("GET", "/a", r);

    HttpAccessManager manager;
    // The route stays the same throughout, so a broken ending in one round must not disturb the
    // next request on the same manager.
    for (int i = 0; i < 10; ++i) {
        const Ended e = fetch(manager, server.url(QStringLiteral("/a")));
        QCOMPARE(e.finishedSignals, 1);
        QCOMPARE(e.managerFinished, 1);
        QCOMPARE(int(e.error), error);
        QCOMPARE(e.status, status);
        QCOMPARE(e.body, body);
    }
}

void TestHttpReply::refusedConnection()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Once the probe is closed nothing listens there, so
    // connecting to it is refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    HttpAccessManager manager;
    const Ended e = fetch(manager, QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
    QCOMPARE(e.finishedSignals, 1);
    QCOMPARE(e.error, QNetworkReply::ConnectionRefusedError);
}

void TestHttpReply::redirectIsLeftToTheCaller()
{
    HttpTestServer server;
    QVERIFY(server.listen());
    server.redirect(QStringLiteral("/from"), "/to?x=1");
    HttpAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/from"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    // To this client a redirect is an ordinary, successful end: no error, status 302, and the
    // target handed over as the server wrote it, still relative. The caller has to resolve it.
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    QCOMPARE(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(),
             QUrl(QStringLiteral("/to?x=1")));
    QCOMPARE(server.count(QStringLiteral("/to")), 0);
    delete reply;
}

void TestHttpReply::cookiesGoThroughTheJar()
{
    HttpTestServer server;
    QVERIFY(server.listen());
    HttpTestServer::Response login;
    login.headers.append({QByteArray("Set-Cookie"), QByteArray("S=abc; Path=/")});
    // A second header of the same name: both have to reach the jar as separate cookies, not just
    // the first or the last.
    login.headers.append({QByteArray("Set-Cookie"), QByteArray("T=2; Path=/")});
    server.route("GET", "/login", login);
    server.route("GET", "/next", HttpTestServer::Response());
    HttpAccessManager manager;
    // The result is not needed; the request is made for what it leaves in the manager's jar.
    fetch(manager, server.url(QStringLiteral("/login")));
    QCOMPARE(manager.cookieJar()->cookiesForUrl(server.url(QStringLiteral("/"))).size(), 2);
    fetch(manager, server.url(QStringLiteral("/next")));
    // Both cookies go out in a single header, in the order in which they were set.
    QCOMPARE(server.requests().last().headers.value("cookie"), QByteArray("S=abc; T=2"));

    // A request that manages its own cookies gets none from the jar.
    QNetworkRequest manual(server.url(QStringLiteral("/next")));
    manual.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = manager.get(manual);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QVERIFY(!server.requests().last().headers.contains("cookie"));
    delete reply;
}

void TestHttpReply::formIsSent()
{
    HttpTestServer server;
    QVERIFY(server.listen());
    HttpTestServer::Response saved;
    saved.body = "saved";
    server.route("POST", "/save", saved);
    HttpAccessManager manager;
    QNetworkRequest request(server.url(QStringLiteral("/save?q=1")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    // The three escaped bytes are the UTF-8 form of U+738B. The body is sent as given, and its
    // length is 5 + 9 + 4 = 18, the content-length checked below.
    QNetworkReply *reply = manager.post(request, QByteArray("name=%E7%8E%8B&n=2"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->readAll(), QByteArray("saved"));
    const HttpTestServer::Request got = server.requests().last();
    QCOMPARE(got.method, QByteArray("POST"));
    QCOMPARE(got.headers.value("content-length"), QByteArray("18"));
    QCOMPARE(got.form.value(QStringLiteral("name")), QStringLiteral("王"));
    // This field comes from the query of the address, not from the body, so the query survived the
    // POST.
    QCOMPARE(got.form.value(QStringLiteral("q")), QStringLiteral("1"));
    delete reply;
}

void TestHttpReply::abortEndsOnce()
{
    HttpTestServer server;
    QVERIFY(server.listen());
    HttpTestServer::Response silent;
    silent.delayMs = -1;
    server.route("GET", "/silent", silent);
    HttpAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/silent"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waits until the request has reached the server, so that abort() meets a request under way
    // and not one still unsent.
    QTRY_COMPARE(server.count(QStringLiteral("/silent")), 1);
    reply->abort();
    // No event loop has run since abort(), so finished must have been emitted from within the
    // call.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    QVERIFY(!reply->isOpen());
    QVERIFY(!reply->isRunning());
    // A second abort on an ended reply must change nothing. The wait after it lets a queued signal
    // arrive before the count is taken again.
    reply->abort();
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    delete reply;
}

// A reader that takes the body slowly under a small read buffer still gets every byte in order.
void TestHttpReply::boundedReadBufferLosesNothing()
{
    HttpTestServer server;
    QVERIFY(server.listen());
    HttpTestServer::Response big;
    big.body = "start:";
    // With the 6 bytes before and 4 after, the body is 3145738 bytes, about 48 times the read
    // buffer set below, so the transfer has to pause and go on many times.
    big.padBytes = 3 * 1024 * 1024;
    big.padByte = 'p';
    big.padTail = ":end";
    big.chunked = true;
    server.route("GET", "/big", big);
    HttpAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/big"))));
    reply->setReadBufferSize(64 * 1024);
    QByteArray received;
    qint64 mostWaiting = 0;
    QTimer slowReader;
    slowReader.setInterval(1);
    connect(&slowReader, &QTimer::timeout, this, [&] {
        // Measured before the read takes its share, which is when the most is waiting.
        mostWaiting = qMax(mostWaiting, reply->bytesAvailable());
        // At 48 KiB a tick the body needs at least 65 reads, and each one has to make the reply
        // fetch more once the buffer had filled.
        received += reply->read(48 * 1024);
    });
    slowReader.start();
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(30000));
    slowReader.stop();
    // Picks up what was still buffered when finished came between two ticks.
    received += reply->readAll();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(received.size(), 6 + 3 * 1024 * 1024 + 4);
    QVERIFY(received.startsWith("start:ppp"));
    QVERIFY(received.endsWith("ppp:end"));
    // 81920 bytes: the 64 KiB limit plus 16 KiB of leeway for data that goes past it. Without a
    // working limit far more of the 3 MiB could pile up.
    QVERIFY2(mostWaiting <= 64 * 1024 + 16 * 1024, qPrintable(QString::number(mostWaiting)));
    delete reply;
}

QTEST_GUILESS_MAIN(TestHttpReply)
#include "tst_httpreply.moc"
