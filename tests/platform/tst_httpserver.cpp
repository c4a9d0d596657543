// The HTTP server kit under the phone's command server, over real loopback sockets.
#include "logcapture.h"
#include "platform/httpacceptor.h"
#include "platform/httprequestbody.h"
#include "platform/httpserver.h"
#include "platform/httpsession.h"
#include "rawhttpclient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// What the test handler answers: the method, the target, the path, the body's size and MD5.
QByteArray describe(const QString &method, const QString &url, const QByteArray &body)
{
    // The digest keeps the reply short for a body of megabytes while a single changed byte still
    // shows. A GET of /a without a body gives "GET /a 0 d41d8cd98f00b204e9800998ecf8427e".
    return method.toUtf8() + ' ' + url.toUtf8() + ' ' + QByteArray::number(body.size()) + ' ' +
           QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex();
}

} // namespace

// Each test starts its own server on a loopback port picked by the system and talks to it as a raw
// client. The handler runs on the server's threads and the checks on the test's thread, so the two
// share their state only through the atomic members. The handler answers with a description of
// what it saw, and the tests compare it byte for byte, head included, with the one they build
// themselves through the same describe().
class TestHttpServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpServer> mServer;
    // Valid only after startServer(); a test that starts a second server gets a new port here, and
    // clients must connect to that one.
    quint16 mPort = 0;
    // Handlers inside handle() at this moment; mMostRunning keeps the highest value this reached,
    // and mHandled counts those that came to their end.
    std::atomic_int mRunning{0};
    std::atomic_int mMostRunning{0};
    std::atomic_int mHandled{0};
    // Counts requests under /quick that ran on a thread other than the network thread. It is
    // checked on the test's thread afterwards, as the handler itself makes no test assertions.
    std::atomic_int mQuickElsewhere{0};
    // Lets all the /hold handlers go at once. It stays set until init() clears it for the next
    // row.
    std::atomic_bool mRelease{false};

    void startServer(const HttpServerLimits &limits = HttpServerLimits())
    {
        // The argument is the number of handler threads, which fiveHandlersRunAtOnce() and
        // quickRequestsNeedNoHandlerThread() rely on. When a server is already there, it is
        // destroyed only after the new one is constructed; they don't compete for a port, since
        // port 0 lets the system choose a free one.
        mServer = std::make_unique<HttpServer>(5);
        mServer->setListenAddress(QHostAddress::LocalHost);
        mServer->setLimits(limits);
        mServer->setRequestHandler([this](HttpSession &session) { handle(session); },
                                   [](const HttpSession::Request &request) {
                                       // The query is cut before the comparison, so "/quick?n=1"
                                       // counts as quick. The comparison is exact: any other path
                                       // under /quick would go to a handler thread, and handle()
                                       // would count it in mQuickElsewhere.
                                       const QString path = HttpSession::urlPath(request.url);
                                       return path == QLatin1String("/quick") ||
                                              path == QLatin1String("/quick/large");
                                   });
        QVERIFY(mServer->listen(0));
        mPort = mServer->serverPort();
        QVERIFY(mPort != 0);
    }

    // GET /slow waits a while, /hold until the test releases it; /silent and OPTIONS and PUT get no reply;
    // /twice replies twice; /large and /quick/large get largeReply(); every other request gets its
    // description. /quick and /quick/large are handled on the network thread.
    void handle(HttpSession &session)
    {
        const int running = ++mRunning;
        int most = mMostRunning.load();
        // Raises the maximum without a lock. A failed exchange loads the current value into
        // `most`, so the loop ends once this count is stored or another thread has stored one at
        // least as high: with a maximum of 2 and two handlers counting 3 and 4, the one with 3
        // stops if 4 got there first.
        while (running > most && !mMostRunning.compare_exchange_weak(most, running)) {
        }
        const QString path = session.requestUrlPath();
        if (path.startsWith(QLatin1String("/quick")) &&
            QThread::currentThread()->objectName() != QLatin1String("http-network"))
            ++mQuickElsewhere;
        if (path == QLatin1String("/slow"))
            QThread::msleep(300);
        // For any other path the condition is false at once. The bound of 30 seconds lets the
        // handler end even when a test fails before it sets mRelease, so that a held thread
        // doesn't stay held for good.
        for (int waited = 0; path == QLatin1String("/hold") && !mRelease && waited < 30000; waited += 10)
            QThread::msleep(10);
        const bool silent = path == QLatin1String("/silent") ||
                            session.requestMethod() == QLatin1String("OPTIONS") ||
                            session.requestMethod() == QLatin1String("PUT");
        if (path.endsWith(QLatin1String("/large"))) {
            session.replyBytes(largeReply(), QStringLiteral("application/octet-stream"), 200);
        } else if (!silent) {
            const QByteArray text =
                describe(session.requestMethod(), session.requestUrl(), session.requestBody());
            session.replyBytes(text, QStringLiteral("text/plain"), 200);
            // This second call comes while the request is already answered;
            // onlyTheFirstReplyCounts() checks that its text never reaches the client.
            if (path == QLatin1String("/twice"))
                session.replyBytes("again", QStringLiteral("text/plain"), 200);
        }
        // Both counters change after the reply was handed over, so a client may hold its reply
        // before mHandled has gone up. Tests that expect a certain count therefore wait for it and
        // don't read it once. Leaving mRunning first means that a handler counted as done is no
        // longer counted as running.
        --mRunning;
        ++mHandled;
    }

    // More than the loopback socket buffers of both ends can hold, so that it leaves in many
    // writes: more than this machine lets a sender's and a receiver's buffer grow to together
    // (a receiver's grows to 32 MiB on some machines).
    static QByteArray largeReply()
    {
        // Built once, on the first call, and shared from then on; the language makes that first
        // call safe to race between the test's thread and the handlers. The expected reply and the
        // sent one are thus the same bytes.
        static const QByteArray bytes = [] {
            const auto largest = [](const QString &file) {
                QFile values(file);
                if (!values.open(QIODevice::ReadOnly))
                    return qint64(8) << 20;
                // These files hold three numbers, the least, the default and the largest size,
                // parted by tabs. simplified() turns the tabs into single spaces, so
                // "4096\t16384\t4194304\n" gives 4194304. Where the file can't be opened, 8 MiB
                // stands in.
                return QByteArray(values.readAll().simplified()).split(' ').last().toLongLong();
            };
            const qint64 buffers = largest(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem")) +
                                   largest(QStringLiteral("/proc/sys/net/ipv4/tcp_rmem"));
            // At least 24 MiB, and 1 MiB more than both buffers where they are larger. Maxima of 4
            // and 6 MiB give 24 MiB + 5 = 25165829 bytes; maxima of 4 and 32 MiB give 37 MiB + 5 =
            // 38797317. The odd 5 bytes keep the length off any round block size, so a last short
            // write is part of the test.
            QByteArray made(int(qMax(qint64(24) << 20, buffers + (qint64(1) << 20)) + 5), Qt::Uninitialized);
            char *at = made.data();
            for (int i = 0; i < made.size(); ++i)
                at[i] = char((i * 7) ^ (i >> 11));
            return made;
        }();
        return bytes;
    }

    // Waits for `done` without running this thread's events: a client socket of this thread
    // takes in nothing meanwhile.
    template <typename Done> static bool waitWithoutReading(Done done, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        // Sleeps instead of using qWait(), which would run events and let the client's socket
        // read. `done` is asked once more after the loop, so a condition that comes true during
        // the last sleep still counts. A caller may also want false, to show that something did
        // not happen within the time.
        while (!done() && timer.elapsed() < timeoutMs)
            QThread::msleep(5);
        return done();
    }

    static QByteArray described(const QByteArray &method, const QByteArray &url, const QByteArray &body)
    {
        // Head and text together are the whole reply as it should stand on the wire, so each
        // comparison with it also checks the status, the type and the length.
        const QByteArray text = describe(QString::fromLatin1(method), QString::fromLatin1(url), body);
        return expectedHead(200, "text/plain", text.size()) + text;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each data row, and cleanup() has dropped the server of the row before, so
        // every row counts from zero. mRelease has to go back too, or /hold would not hold in the
        // next test.
        mRunning = 0;
        mMostRunning = 0;
        mHandled = 0;
        mQuickElsewhere = 0;
        mRelease = false;
    }
    void cleanup() { mServer.reset(); }

    void requestPath_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("query cut") << "/heartbeat?type=1"
                                   << "/heartbeat";
        QTest::newRow("one trailing slash dropped") << "/heartbeat/?type=1"
                                                    << "/heartbeat";
        QTest::newRow("only one trailing slash") << "/a//"
                                                 << "/a/";
        // The one trailing slash that is dropped is here the whole path, so the root is an empty
        // string and code that looks for the root must not compare with "/".
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("leading double slash") << "//files/ppt"
                                              << "/files/ppt";
        QTest::newRow("five escapes") << "/%5Ba%5D%7Bb%7D%5E"
                                      << "/[a]{b}^";
        // Only the escapes of the row above, written with capital digits, are decoded. "%5b" in
        // small letters stays although "%5B" becomes "[", and "%2F" stays, so an escaped slash
        // does not become a separator.
        QTest::newRow("other escapes stay") << "/a%20b%2F%5b"
                                            << "/a%20b%2F%5b";
        QTest::newRow("case kept") << "/Heartbeat"
                                   << "/Heartbeat";
        QTest::newRow("question mark in query") << "/a?b=?c"
                                                << "/a";
    }
    void requestPath()
    {
        QFETCH(QString, url);
        QFETCH(QString, path);
        QCOMPARE(HttpSession::urlPath(url), path);
    }

    // A server accepts a target in absolute form: it is read as its path and query.
    void absoluteTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("origin");
        QTest::newRow("host and path") << "http://10.0.0.5:8792/heartbeat?type=1"
                                       << "/heartbeat?type=1";
        QTest::newRow("scheme in capitals") << "HTTP://pc/play"
                                            << "/play";
        QTest::newRow("no path") << "http://pc"
                                 << "/";
        // The query begins right behind the host here, so a slash has to be put in front of it for
        // the result to be a path at all.
        QTest::newRow("query without a path") << "http://pc?type=1"
                                              << "/?type=1";
        QTest::newRow("IPv6 host") << "http://[fd00::1]:8792/a"
                                   << "/a";
        // The scheme counts only at the start of the target; an address inside the query must not
        // be taken for the host.
        QTest::newRow("origin form stays") << "/a?u=http://x/y"
                                           << "/a?u=http://x/y";
        QTest::newRow("another scheme stays") << "ftp://pc/a"
                                              << "ftp://pc/a";
    }
    void absoluteTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, origin);
        QCOMPARE(HttpSession::originForm(target), origin);
    }

    void anAbsoluteTargetIsServed()
    {
        startServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        client.send("GET http://127.0.0.1:" + QByteArray::number(mPort) +
                    "/still?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // The description is made from requestUrl(), so the handler itself already sees the origin
        // form and no handler has to know of the absolute one.
        QCOMPARE(client.readReply(), described("GET", "/still?x=1", ""));
    }

    // A head of many short lines reaches the parser's own bound (about 80 KiB with its line ends)
    // before the server's count of names and values: it is a head too large all the same.
    void aHeadOverEightyKibIsTooLarge()
    {
        startServer();
        QByteArray head = "GET /a HTTP/1.1\r\n";
        // A line such as "X-1234: v" is 11 bytes with its line end, but its name and value are
        // only 7 of them. A count of names and values thus falls well behind the bytes received,
        // and over 90 KiB of such lines the parser's bound is met first.
        for (int i = 0; head.size() < 90 * 1024; ++i)
            head += "X-" + QByteArray::number(i) + ": v\r\n";
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        client.send(head + "\r\n");
        QVERIFY(client.waitForClosed());
        // 431 is the status for header fields that are too large. It must come before the close,
        // and the zero in mHandled shows that no handler saw the request.
        QVERIFY2(client.unread().startsWith("HTTP/1.1 431 "), client.unread().left(200).constData());
        QCOMPARE(mHandled.load(), 0);
    }

    void queryParameters_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariantMap>("params");
        QTest::newRow("none") << "/a" << QVariantMap();
        QTest::newRow("two") << "/a?type=1&x=-10" << QVariantMap{{"type", "1"}, {"x", "-10"}};
        QTest::newRow("plus stays") << "/a?q=A+B" << QVariantMap{{"q", "A+B"}};
        QTest::newRow("escaped ampersand in a value")
            << "/a?q=x%26y&r=1" << QVariantMap{{"q", "x&y"}, {"r", "1"}};
        // The query is cut at "&" first, then each piece is decoded, and only then cut at its
        // first "=". So "k%3Dv=w" becomes "k=v=w" and gives k with "v=w", while the "%26" two rows
        // up stays inside its value, as the pieces were already parted.
        QTest::newRow("escaped equals in a key splits there") << "/a?k%3Dv=w" << QVariantMap{{"k", "v=w"}};
        QTest::newRow("value keeps later equals") << "/a?k==v" << QVariantMap{{"k", "=v"}};
        QTest::newRow("repeated key: last wins") << "/a?k=1&k=2" << QVariantMap{{"k", "2"}};
        // "flag" has no equals sign, "=x" has no key, and the last "&" leaves an empty piece; only
        // "k=1" gives an entry.
        QTest::newRow("pieces without equals dropped") << "/a?flag&k=1&=x&" << QVariantMap{{"k", "1"}};
        QTest::newRow("empty value") << "/a?k=" << QVariantMap{{"k", ""}};
        QTest::newRow("UTF-8") << "/a?name=%E7%8E%8B%E4%B8%BD"
                               << QVariantMap{{"name", QStringLiteral("王丽")}};
        // "%25" becomes "%" and the "2F" behind it is left alone. A second decoding would turn the
        // value into "/exam".
        QTest::newRow("double escape decoded once") << "/a?f=%252Fexam" << QVariantMap{{"f", "%2Fexam"}};
    }
    void queryParameters()
    {
        QFETCH(QString, url);
        QFETCH(QVariantMap, params);
        QVariantMap got;
        const QMap<QString, QString> query = HttpSession::urlQuery(url);
        // Copied into the type the data table holds, as the two maps can't be compared directly.
        // Both are sorted by key, so the order in the query has no part in the result.
        for (auto it = query.begin(); it != query.end(); ++it)
            got.insert(it.key(), it.value());
        QCOMPARE(got, params);
    }

    void requestCutAtEveryByte_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("GET with query") << QByteArray("GET /heartbeat?type=1 HTTP/1.1\r\nHost: x\r\n\r\n")
                                        << described("GET", "/heartbeat?type=1", "");
        QTest::newRow("POST with length")
            << QByteArray("POST /group_info HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 11\r\n\r\ntype=manual")
            << described("POST", "/group_info", "type=manual");
        // The sizes 5 and 6 are hexadecimal and count only the text, not the line ends around it:
        // the handler must get the 11 bytes "hello world" with no trace of the chunks.
        QTest::newRow("POST chunked") << QByteArray("POST /c HTTP/1.1\r\nTransfer-Encoding: "
                                                    "chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n")
                                      << described("POST", "/c", "hello world");
        QTest::newRow("quick GET") << QByteArray("GET /quick?type=1 HTTP/1.1\r\nHost: x\r\n\r\n")
                                   << described("GET", "/quick?type=1", "");
        QTest::newRow("quick GET with a body")
            << QByteArray("GET /quick HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc")
            << described("GET", "/quick", "abc");
    }
    void requestCutAtEveryByte()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        startServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        // The request comes in pieces that may end anywhere: inside the method, between CR and LF,
        // within a chunk's size. The parser has to carry its state from one read to the next. The
        // second round on the same connection shows that this state is cleared after a complete
        // request.
        client.sendByteByByte(request);
        QCOMPARE(client.readReply(), reply);
        // The connection goes on with the next request.
        client.sendByteByByte(request);
        QCOMPARE(client.readReply(), reply);
    }

    void pipelinedRequestsAreAnsweredInOrder()
    {
        startServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        // The slow request comes first on purpose: its handler sleeps 300 ms while the two behind
        // it have already arrived, so replies sent as soon as they could be made would show up in
        // the wrong order.
        client.send("GET /slow HTTP/1.1\r\n\r\n"
                    "POST /b HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
                    "GET /c?x=1 HTTP/1.1\r\n\r\n");
        QCOMPARE(client.readReply(), described("GET", "/slow", ""));
        QCOMPARE(client.readReply(), described("POST", "/b", "abc"));
        QCOMPARE(client.readReply(), described("GET", "/c?x=1", ""));
    }

    void connectionsStayOpenOrCloseAsAsked_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("HTTP/1.1") << QByteArray("GET /a HTTP/1.1\r\n\r\n") << true;
        QTest::newRow("HTTP/1.1, close asked")
            << QByteArray("GET /a HTTP/1.1\r\nConnection: close\r\n\r\n") << false;
        // HTTP/1.1 keeps a connection open unless told to close it, HTTP/1.0 closes it unless told
        // to keep it. Both defaults and both exceptions have a row, and the quick rows repeat it
        // for replies made on the network thread.
        QTest::newRow("HTTP/1.0") << QByteArray("GET /a HTTP/1.0\r\n\r\n") << false;
        QTest::newRow("HTTP/1.0, keep-alive asked")
            << QByteArray("GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << true;
        QTest::newRow("quick, HTTP/1.1") << QByteArray("GET /quick HTTP/1.1\r\n\r\n") << true;
        QTest::newRow("quick, close asked")
            << QByteArray("GET /quick HTTP/1.1\r\nConnection: close\r\n\r\n") << false;
        QTest::newRow("quick, close asked, another request behind it")
            << QByteArray("GET /quick HTTP/1.1\r\nConnection: close\r\n\r\nGET /quick?more HTTP/1.1\r\n\r\n")
            << false;
        QTest::newRow("quick, HTTP/1.0") << QByteArray("GET /quick HTTP/1.0\r\n\r\n") << false;
    }
    void connectionsStayOpenOrCloseAsAsked()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, staysOpen);
        startServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        client.send(request);
        // The second word of the request line is the target. In the row with two requests it is
        // still the first one's "/quick", the only one that may be answered.
        const QByteArray target = request.split(' ').at(1);
        QCOMPARE(client.readReply(), described("GET", target, ""));
        if (staysOpen) {
            client.send("GET /b HTTP/1.1\r\n\r\n");
            QCOMPARE(client.readReply(), described("GET", "/b", ""));
        } else {
            QVERIFY(client.waitForClosed());
            // Nothing may follow the reply. For the row with a request behind the close this shows
            // that the second one was dropped and not answered late.
            QVERIFY(client.unread().isEmpty());
        }
    }

    void badRequestsAreRefusedAndOthersServed_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("status");
        QTest::newRow("header section over the bound")
            << QByteArray("GET /a HTTP/1.1\r\nX-Pad: " + QByteArray(2000, 'p') + "\r\n\r\n")
            << "over 1024 bytes" << 431;
        QTest::newRow("long target over the bound")
            << QByteArray("GET /" + QByteArray(2000, 'a') + " HTTP/1.1\r\n\r\n") << "over 1024 bytes" << 431;
        // Only 3 of the 5000 bytes are ever sent, so the refusal has to come from the declared
        // length and can't wait for the body.
        QTest::newRow("declared body over the bound")
            << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 5000\r\n\r\nabc") << "over the bound of 4096"
            << 413;
        // The chunk size 1000 is hexadecimal, 4096 bytes, and fills the bound exactly. The next
        // chunk of hexadecimal 10, 16 bytes, takes the body to 4112, so the refusal comes while it
        // grows, with no length declared beforehand.
        QTest::newRow("chunked body over the bound")
            << QByteArray("POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1000\r\n" +
                          QByteArray(4096, 'x') + "\r\n10\r\n" + QByteArray(16, 'y') + "\r\n0\r\n\r\n")
            << "over the bound of 4096" << 413;
        QTest::newRow("garbled request line") << QByteArray("\x01\x02 junk\r\n\r\n", 11) << "refused" << 400;
        QTest::newRow("header line without colon")
            << QByteArray("GET /a HTTP/1.1\r\nNo colon\r\n\r\n") << "refused" << 400;
        QTest::newRow("bad content length")
            << QByteArray("POST /a HTTP/1.1\r\nContent-Length: ten\r\n\r\n") << "refused" << 400;
        // These methods are refused before a handler is asked. OPTIONS and PUT are not among them:
        // they reach the handler, as unansweredConnectionsCloseAfterTheTimeout() shows.
        QTest::newRow("HEAD dropped")
            << QByteArray("HEAD /a HTTP/1.1\r\n\r\n") << "method HEAD dropped" << 405;
        QTest::newRow("DELETE dropped")
            << QByteArray("DELETE /a HTTP/1.1\r\n\r\n") << "method DELETE dropped" << 405;
        QTest::newRow("PATCH dropped")
            << QByteArray("PATCH /a HTTP/1.1\r\nContent-Length: 1\r\n\r\nx") << "method PATCH dropped" << 405;
    }
    void badRequestsAreRefusedAndOthersServed()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, logged);
        QFETCH(int, status);
        HttpServerLimits limits;
        limits.maxHeaderBytes = 1024;
        limits.maxBodyBytes = 4096;
        startServer(limits);
        LogCapture log;
        RawHttpClient other;
        // Connected before the bad request is sent, so the request it makes at the end proves that
        // a connection already open outlives the refusal of another.
        QVERIFY(other.connectTo(mPort));

        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        client.send(request);
        // Refused with its status, never by a bare close.
        QVERIFY(client.waitForClosed());
        QVERIFY2(client.unread().startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '),
                 client.unread().constData());
        QVERIFY(log.waitFor(QStringLiteral("HTTP request from 127.0.0.1:")));
        const QStringList refusals = log.lines().filter(QStringLiteral("HTTP request from"));
        // One refusal makes one log line. A second one would mean that the rest of the refused
        // bytes was parsed as a further request.
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(logged), qPrintable(refusals.first()));
        QCOMPARE(mHandled.load(), 0);

        other.send("GET /still HTTP/1.1\r\n\r\n");
        QCOMPARE(other.readReply(), described("GET", "/still", ""));
    }

    void bodyAtTheBoundIsTaken()
    {
        HttpServerLimits limits;
        limits.maxBodyBytes = 4096;
        startServer(limits);
        // Exactly as long as the bound allows: the bound is inclusive, and only a body that goes
        // past it gets the 413.
        const QByteArray body(4096, 'b');
        QCOMPARE(RawHttpClient::exchange(mPort, "POST /a HTTP/1.1\r\nContent-Length: 4096\r\n\r\n" + body),
                 described("POST", "/a", body));
    }

    void unansweredConnectionsCloseAfterTheTimeout_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("handled");
        // The last column parts two cases that look the same to the client: with 1 the handler ran
        // and sent nothing, with 0 the request never became complete and no handler was called.
        QTest::newRow("OPTIONS") << QByteArray("OPTIONS /a HTTP/1.1\r\n\r\n") << 1;
        QTest::newRow("PUT") << QByteArray("PUT /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nab") << 1;
        QTest::newRow("a handler that never replies") << QByteArray("GET /silent HTTP/1.1\r\n\r\n") << 1;
        QTest::newRow("half a request") << QByteArray("GET /a HTTP/1.1\r\nHost:") << 0;
        QTest::newRow("nothing sent") << QByteArray() << 0;
    }
    void unansweredConnectionsCloseAfterTheTimeout()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, handled);
        HttpServerLimits limits;
        limits.idleTimeoutMs = 600;
        startServer(limits);
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        QElapsedTimer clock;
        clock.start();
        client.send(request);
        QVERIFY(client.waitForClosed());
        // The time-out is 600 ms; 100 less is accepted, because the server may have begun to count
        // at the connection, before this clock was started. The check rules out a server that
        // closes at once.
        QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(client.unread(), QByteArray());
        QTRY_COMPARE(mHandled.load(), handled);
    }

    void defaultTimeoutIsThirtySeconds() { QCOMPARE(HttpServerLimits().idleTimeoutMs, 30000); }

    void defaultHeadDeadlineAndConnectionBounds()
    {
        // The other tests mostly set limits of their own, so a changed default would pass them
        // unnoticed; here it shows.
        QCOMPARE(HttpServerLimits().headDeadlineMs, 10000);
        QCOMPARE(HttpServerLimits().maxConnectionsPerPeer, 32);
        QCOMPARE(HttpServerLimits().maxConnections, 256);
    }

    // Connections are counted per peer: an IPv4 address (mapped into IPv6 or not), or the /64
    // network of an IPv6 address, whose host part a laptop chooses freely.
    void peersAreAddressesAndIpv6Networks_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("samePeer");
        QTest::newRow("IPv4 mapped into IPv6") << "::ffff:192.168.1.20"
                                               << "192.168.1.20" << true;
        QTest::newRow("two IPv4 hosts") << "192.168.1.20"
                                        << "192.168.1.21" << false;
        // Both addresses begin with the same 64 bits, fd00:0:0:0, and differ only behind them. In
        // the "another /64" row the fourth group is 1 and not 0, which makes it another network
        // and another peer.
        QTest::newRow("two hosts of one /64") << "fd00::1"
                                              << "fd00::a:b:c:d" << true;
        QTest::newRow("temporary address of a host") << "fe80::1c2d:3e4f:5a6b:7c8d"
                                                     << "fe80::1" << true;
        QTest::newRow("another /64") << "fd00::1"
                                     << "fd00:0:0:1::1" << false;
        QTest::newRow("IPv6 and IPv4") << "::1"
                                       << "127.0.0.1" << false;
    }
    void peersAreAddressesAndIpv6Networks()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, samePeer);
        // Only the equality of two keys is checked, not how a key is written, so its form may
        // change as long as it groups the same addresses.
        QCOMPARE(HttpAcceptor::peerKey(QHostAddress(first)) == HttpAcceptor::peerKey(QHostAddress(second)),
                 samePeer);
    }

    // A head trickled a byte at a time is cut at its deadline, although every byte came well
    // within the idle time-out; a blank line before the request starts the clock too.
    void aTrickledHeadIsCutAtItsDeadline_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("request line")
            << QByteArray("GET /heartbeat?type=1 HTTP/1.1\r\nX-Pad: ") + QByteArray(100, 'p');
        QTest::newRow("blank lines") << QByteArray(100, '\n');
    }
    void aTrickledHeadIsCutAtItsDeadline()
    {
        QFETCH(QByteArray, head);
        HttpServerLimits limits;
        limits.idleTimeoutMs = 2000;
        limits.headDeadlineMs = 800;
        startServer(limits);
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        QElapsedTimer clock;
        clock.start();
        int sent = 0;
        // One byte every 100 ms keeps well inside the idle time-out of 2000 ms, so only the head's
        // deadline of 800 ms can end this, after about eight bytes. qWait() runs the events
        // through which the client learns of the close.
        while (client.isOpen() && sent < head.size() && clock.elapsed() < 10000) {
            client.send(head.mid(sent++, 1));
            QTest::qWait(100);
        }
        QVERIFY(client.waitForClosed());
        // Bytes left unsent prove that the server cut the connection while the head was still
        // coming. The 700 ms leave some room under the deadline, since the two clocks don't start
        // together.
        QVERIFY2(clock.elapsed() >= 700 && sent < head.size(), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(mHandled.load(), 0);
    }

    void fiveHandlersRunAtOnce()
    {
        startServer();
        QList<RawHttpClient *> clients;
        // Eight requests for five threads: three have to wait. After the release all eight must be
        // answered, and the maximum must still be 5, which shows that the waiting ones got no
        // threads of their own.
        for (int i = 0; i < 8; ++i) {
            clients << new RawHttpClient;
            QVERIFY(clients.last()->connectTo(mPort));
            clients.last()->send("GET /hold HTTP/1.1\r\n\r\n");
        }
        QTRY_COMPARE_WITH_TIMEOUT(mRunning.load(), 5, 15000);
        mRelease = true;
        for (RawHttpClient *client : clients)
            QCOMPARE(client->readReply(), described("GET", "/hold", ""));
        qDeleteAll(clients);
        QCOMPARE(mMostRunning.load(), 5);
    }

    // A quick request is handled on the network thread: it is answered while every handler thread
    // is held, and among pipelined requests it keeps its place.
    void quickRequestsNeedNoHandlerThread()
    {
        startServer();
        QList<RawHttpClient *> held;
        for (int i = 0; i < 5; ++i) {
            held << new RawHttpClient;
            QVERIFY(held.last()->connectTo(mPort));
            held.last()->send("GET /hold HTTP/1.1\r\n\r\n");
        }
        // From here on every handler thread is known to be taken. Without this wait the quick
        // requests might be answered while a thread is still free, and the test would prove
        // nothing.
        QTRY_COMPARE_WITH_TIMEOUT(mRunning.load(), 5, 15000);

        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        client.send("GET /quick?n=1 HTTP/1.1\r\n\r\nGET /quick?n=2 HTTP/1.1\r\n\r\n");
        QCOMPARE(client.readReply(), described("GET", "/quick?n=1", ""));
        QCOMPARE(client.readReply(), described("GET", "/quick?n=2", ""));
        // Behind a request that waits for a handler thread, a quick one waits its turn.
        client.send("GET /queued HTTP/1.1\r\n\r\nGET /quick?n=3 HTTP/1.1\r\n\r\n");
        // An empty result after half a second is what is wanted: /queued has no thread yet, and
        // the reply to the quick request behind it, which could be made at once, must not overtake
        // it.
        QCOMPARE(client.readReply(500), QByteArray());
        mRelease = true;
        for (RawHttpClient *other : held)
            QCOMPARE(other->readReply(), described("GET", "/hold", ""));
        qDeleteAll(held);
        QCOMPARE(client.readReply(), described("GET", "/queued", ""));
        QCOMPARE(client.readReply(), described("GET", "/quick?n=3", ""));
        QCOMPARE(mQuickElsewhere.load(), 0);
    }

    // A reply larger than the socket takes at once goes out as the client reads it, whole and in
    // its place among pipelined replies, while other connections are served; a client that does
    // not read its replies gets nothing more parsed for it meanwhile.
    void largeRepliesLeaveWholeAndInOrder_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("from a handler thread") << QByteArray("/large");
        QTest::newRow("quick") << QByteArray("/quick/large");
    }
    void largeRepliesLeaveWholeAndInOrder()
    {
        QFETCH(QByteArray, target);
        const QByteArray large =
            expectedHead(200, "application/octet-stream", largeReply().size()) + largeReply();
        startServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        // Four requests in one go: a large reply, a quick one, one for a handler thread, and a
        // large one again that asks for the close. The middle two would slip ahead if a stalled
        // reply did not hold back what is behind it.
        client.send("GET " + target +
                    " HTTP/1.1\r\n\r\nGET /quick?n=1 HTTP/1.1\r\n\r\n"
                    "GET /after HTTP/1.1\r\n\r\nGET " +
                    target + " HTTP/1.1\r\nConnection: close\r\n\r\n");
        // The client reads nothing (no event of this thread runs, so its socket takes in nothing):
        // the large reply is made, and the server's writes stop short of its end.
        QVERIFY(waitWithoutReading([this] { return mHandled.load() >= 1; }));
        // One request served by the network thread and one by a handler thread, both while the
        // large reply is stuck: neither thread may block in a write until the first client reads.
        QCOMPARE(RawHttpClient::exchange(mPort, "GET /quick?other HTTP/1.1\r\n\r\n"),
                 described("GET", "/quick?other", ""));
        QCOMPARE(RawHttpClient::exchange(mPort, "GET /other HTTP/1.1\r\n\r\n"),
                 described("GET", "/other", ""));
        // Of the client's requests only the first was handled; the others wait behind its reply
        // (watched a moment longer: nothing more comes while the client reads nothing).
        QVERIFY(waitWithoutReading([this] { return mHandled.load() >= 3; }));
        // The three are the first large reply and the two exchanges above. The wait is meant to
        // run out: true would mean that a pipelined request was handled behind a reply still
        // unread.
        QVERIFY(!waitWithoutReading([this] { return mHandled.load() > 3; }, 200));
        QCOMPARE(mHandled.load(), 3);
        QVERIFY(client.readReply() == large);
        QCOMPARE(client.readReply(), described("GET", "/quick?n=1", ""));
        QCOMPARE(client.readReply(), described("GET", "/after", ""));
        // This last reply also asks for the close, so the server may close only once all of its
        // bytes have gone out; closing when the reply is handed over would cut it short.
        QVERIFY(client.readReply() == large);
        QVERIFY(client.waitForClosed());
        QVERIFY(client.unread().isEmpty());
    }

    void onlyTheFirstReplyCounts()
    {
        startServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        LogCapture log;
        client.send("GET /twice HTTP/1.1\r\n\r\nGET /next HTTP/1.1\r\n\r\n");
        QCOMPARE(client.readReply(), described("GET", "/twice", ""));
        // If the second reply to /twice were sent, its "again" would be read here in place of the
        // reply to /next.
        QCOMPARE(client.readReply(), described("GET", "/next", ""));
        QVERIFY(log.waitFor(QStringLiteral("HTTP reply ignored")));
    }

    void replyAfterTheClientLeftIsDropped()
    {
        startServer();
        {
            RawHttpClient client;
            QVERIFY(client.connectTo(mPort));
            client.send("GET /slow HTTP/1.1\r\n\r\n");
        }
        // The client is destroyed at the end of the block above, while the handler may still be in
        // its 300 ms sleep. The handler isn't cut off: it runs to its end and hands a reply to a
        // connection that has gone, and the server has to go on serving after that.
        QTRY_COMPARE_WITH_TIMEOUT(mHandled.load(), 1, 10000);
        QCOMPARE(RawHttpClient::exchange(mPort, "GET /after HTTP/1.1\r\n\r\n"),
                 described("GET", "/after", ""));
    }

    void largeBodyReachesTheHandlerWhole()
    {
        startServer();
        // The 17 bytes over 3 MiB make the last piece a short one, and the pattern changes every
        // 512 bytes, so a piece lost or put in the wrong place alters the digest.
        QByteArray body(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (int i = 0; i < body.size(); ++i)
            body[i] = char((i * 31) ^ (i >> 9));
        const QByteArray request =
            "POST /big HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QCOMPARE(RawHttpClient::exchange(mPort, request), described("POST", "/big", body));
    }

    void bodySpillsToAFilePastItsSpillSize()
    {
        HttpRequestBody body(16);
        QVERIFY(body.append("0123456789", 10));
        QVERIFY(!body.isSpilled());
        // Ten bytes fit under the spill size of 16, twenty don't. The ten held in memory have to
        // go into the file ahead of the new ones, which the comparison of the whole content checks
        // below.
        QVERIFY(body.append("abcdefghij", 10));
        QVERIFY(body.isSpilled());
        QVERIFY(body.append("KLM", 3));
        QVERIFY(body.finish());
        QCOMPARE(body.size(), qint64(23));
        QCOMPARE(body.readAll(), QByteArray("0123456789abcdefghijKLM"));
        const std::unique_ptr<QIODevice> device = body.open();
        QVERIFY(device);
        // Offset 10 is the first byte of the second append, so this checks that the device can be
        // read from any place and not only from the start.
        QVERIFY(device->seek(10));
        QCOMPARE(device->read(5), QByteArray("abcde"));
    }

    // Bodies that wait on disk are measured before their first byte: a declared length that
    // would leave the temporary disk under its floor is answered 507 and its connection closed;
    // so is a body of no declared length once its spool would, and a spool that would take the
    // bodies on disk together past their budget; a body kept in memory is served all the same.
    // A spool's room comes back when its request is done.
    void spooledBodiesStayWithinTheDisk()
    {
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // Qt takes its temporary folder from TMPDIR on Unix, so this has to be set before the
        // server spools anything. The spools then lie in a folder that belongs to this test alone,
        // where they can be counted.
        qputenv("TMPDIR", temp.path().toUtf8());
        // A failing QVERIFY returns from the function at once; the guard puts the variable back on
        // that way out too, so that later tests don't use a folder already deleted.
        const auto restore = qScopeGuard([&oldTemp] {
            if (oldTemp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTemp);
        });
        const QStorageInfo disk(temp.path());
        const QByteArray large(300 * 1024, 'b');
        const QByteArray declared =
            "POST /up HTTP/1.1\r\nContent-Length: " + QByteArray::number(large.size()) + "\r\n\r\n";
        const QByteArray chunked = "POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        const auto chunk = [](const QByteArray &bytes) {
            return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
        };

        // A floor above what the disk has free.
        HttpServerLimits limits;
        // 1 GiB above the free space, so that the floor stays out of reach even if other programs
        // free some room while the test runs.
        limits.spoolFloorBytes = disk.bytesAvailable() + (qint64(1) << 30);
        startServer(limits);
        LogCapture log;
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        // Only the head is sent, no byte of the body: the 507 has to come from the declared length
        // alone.
        client.send(declared);
        QVERIFY(client.readReply().startsWith("HTTP/1.1 507"));
        QVERIFY(client.waitForClosed());
        const auto logged = [&log](const QString &text) { return log.lines().filter(text).size() > 0; };
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("under its floor")), 5000);
        RawHttpClient growing;
        QVERIFY(growing.connectTo(mPort));
        // No length is declared here, so nothing can be refused at the head. The body grows by 40
        // KiB twice, and the refusal comes when it has to go to disk.
        growing.send(chunked + chunk(QByteArray(40 * 1024, 'c')));
        growing.send(chunk(QByteArray(40 * 1024, 'c')));
        QVERIFY(growing.readReply().startsWith("HTTP/1.1 507"));
        QVERIFY(growing.waitForClosed());
        const QByteArray small = "type=1";
        QCOMPARE(RawHttpClient::exchange(mPort, PhoneRequest::form("/small", small)),
                 described("POST", "/small", small));

        // A budget of one body at a time: a second is refused while the first goes on, and
        // served once it is done.
        limits = HttpServerLimits();
        limits.spoolFloorBytes = 0;
        // 400 KiB are 409600 bytes, the number looked for in the log below. One body of 300 KiB
        // fits, two together would need 600.
        limits.spoolBudgetBytes = 400 * 1024;
        startServer(limits);
        RawHttpClient first;
        QVERIFY(first.connectTo(mPort));
        // A third of the body: the request stays unfinished and keeps its room for as long as the
        // test needs it.
        first.send(declared + large.left(100 * 1024));
        // Its spool is on disk (a file that may have no name: counted by the descriptors on it,
        // the server runs in this process), so it has taken its room.
        const auto spooled = [&temp]() {
            int count = 0;
            for (const QFileInfo &fd :
                 QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
                count += fd.symLinkTarget().startsWith(temp.path());
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(spooled(), 1, 10000);
        RawHttpClient second;
        QVERIFY(second.connectTo(mPort));
        second.send(declared + large);
        QVERIFY(second.readReply().startsWith("HTTP/1.1 507"));
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("budget of 409600 bytes")), 5000);
        // The remaining 200 KiB. The first request must come through whole although another was
        // refused in the meantime.
        first.send(large.mid(100 * 1024));
        QCOMPARE(first.readReply(), described("POST", "/up", large));
        // Its room is given back before its reply leaves: a request sent at once finds it free,
        // on any machine, and so does the one after that.
        QCOMPARE(RawHttpClient::exchange(mPort, declared + large), described("POST", "/up", large));
        // A second one in a row shows that the room is given back each time: with even one body
        // still counted, 300 KiB more would go past the 400.
        QCOMPARE(RawHttpClient::exchange(mPort, declared + large), described("POST", "/up", large));
    }

    // A body must keep a minimum rate over each window: one trickled slower is cut (and
    // logged), one that comes at a phone's pace over several windows is served whole.
    void aTrickledBodyIsCutAtItsRate()
    {
        HttpServerLimits limits;
        limits.bodyRateWindowMs = 400;
        // Over a window of 400 ms this asks for 400 bytes. The slow client sends a single byte and
        // then nothing, so it falls short in its first full window.
        limits.minBodyBytesPerSecond = 1000;
        startServer(limits);
        LogCapture log;
        RawHttpClient slow;
        QVERIFY(slow.connectTo(mPort));
        slow.send("POST /up HTTP/1.1\r\nContent-Length: 100000\r\n\r\nx");
        QElapsedTimer cut;
        cut.start();
        QVERIFY(slow.waitForClosed(10000));
        // The time is only reported, not checked, as it depends on how busy the machine is; the
        // close and the single log line are what count.
        qInfo() << "a trickled body cut after" << cut.elapsed() << "ms";
        QVERIFY(log.lines().filter(QStringLiteral("under 1000 bytes a second")).size() == 1);

        const QByteArray body(12000, 'p');
        RawHttpClient steady;
        QVERIFY(steady.connectTo(mPort));
        steady.send("POST /up HTTP/1.1\r\nContent-Length: 12000\r\n\r\n");
        // 1000 bytes every 100 ms: ten times the minimum, over three windows.
        for (int at = 0; at < body.size(); at += 1000) {
            steady.send(body.mid(at, 1000));
            QTest::qWait(100);
        }
        QCOMPARE(steady.readReply(), described("POST", "/up", body));
    }

    void listenFromAnotherThreadIsRefused()
    {
        HttpServer server(5);
        server.setListenAddress(QHostAddress::LocalHost);
        LogCapture log;
        // Starts as true, so the test passes only when listen() has really run and answered false.
        // It is read after wait(), when the other thread can no longer write it.
        bool ok = true;
        QThread *other = QThread::create([&]() { ok = server.listen(0); });
        other->start();
        QVERIFY(other->wait(15000));
        delete other;
        QVERIFY(!ok);
        QVERIFY(log.count(QStringLiteral("HTTP listen refused")) == 1);
        // The refusal leaves the server usable: the thread that made it can still listen.
        QVERIFY(server.listen(0));
    }

    void aTakenPortIsNotBound()
    {
        startServer();
        HttpServer second(5);
        second.setListenAddress(QHostAddress::LocalHost);
        QVERIFY(!second.listen(mPort));
        // A failed listen() leaves the port at 0 and doesn't report the one it was asked for.
        QCOMPARE(second.serverPort(), quint16(0));
    }
};

// Makes a QCoreApplication, whose event loop the sockets and the waiting checks need, without
// asking for a display.
QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
