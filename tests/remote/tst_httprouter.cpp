// The phone's route server over real loopback sockets: routes, exam files, form bodies, uploads,
// the port search and what reaches the log.
#include "logcapture.h"
#include "platform/openfilelimit.h"
#include "rawhttpclient.h"
#include "remote/httprouter.h"
#include "remote/multipartupload.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// One handler call as recorder() saw it. It is filled by aggregate initialization in the order
// route, path, params, thread; three of the four fields are strings, so swapping two of those
// would still compile and quietly mix up what the tests compare.
struct Call
{
    // The label given to recorder(), not the URL: the route "/files/ppt" is recorded as
    // "files/ppt". The field after it holds the path as the handler received it.
    QString route;
    QString path;
    QVariantMap params;
    // The thread's name: "http-network" for a quick route.
    QString thread;
};

// Turns the handler's parameters into the type the expected maps are written in, so that a test
// compares a whole map at once and an unexpected extra field fails as surely as a missing one. The
// values stay strings, so the expected maps write "1" and not 1.
QVariantMap toVariantMap(const QMap<QString, QString> &map)
{
    QVariantMap out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// Makes the parent folders first, so a test can name a deep path in a fresh data directory. The
// result of mkpath is not looked at, because a folder that could not be made shows as a failed
// open. An existing file is truncated: WriteOnly alone does that.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives the marker "<missing>" instead of an empty array when the file cannot be opened. Without
// it the upload of an empty file could not be told from one that stored nothing, since both would
// compare equal to QByteArray().
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds a complete POST by hand, so that the tests decide each byte on the wire. Content-Length
// counts bytes, not characters. An empty contentType leaves the header out altogether, which is
// how the rows without a content type are made.
QByteArray post(const QByteArray &target, const QByteArray &body, const QByteArray &contentType)
{
    QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!contentType.isEmpty())
        request += "Content-Type: " + contentType + "\r\n";
    return request + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

using PhoneRequest::get;

// Bytes with line ends, dashes and zero bytes, as a presentation file holds them.
QByteArray fileBytes(int size, int seed)
{
    // Left uninitialized because the loop below writes each byte. The same size and seed give the
    // same bytes again, so a test can call this a second time for the expected content instead of
    // keeping a copy.
    QByteArray bytes(size, Qt::Uninitialized);
    // The six characters repeat in order, since 7 leaves 1 when divided by 6; the seed only shifts
    // the start. Seed 1 begins with the line feed (0 * 7 + 1 = 1), then the dash, the zero byte,
    // P, K and the carriage return. Seeds that differ by 6 give equal files.
    for (int i = 0; i < size; ++i)
        bytes[i] = "\r\n-\0PK"[(i * 7 + seed) % 6];
    return bytes;
}

// The boundary as the Content-Type header names it. In the body each delimiter line has two more
// dashes in front, which partOf() and closing() add.
const QByteArray kBoundary = "----PhoneBoundary7MA4YWxkTrZu0gW";

// One file part of a multipart body. The file name goes in raw, without any escaping, so that rows
// can send line breaks, zero bytes or path separators in it. The last line end belongs to the
// delimiter that follows and not to the content: content "slide\r\n" is sent with two line ends
// and must be stored with one.
QByteArray partOf(const QByteArray &fileName, const QByteArray &content)
{
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
}

// The delimiter that ends the whole body, with its two trailing dashes. Its last two bytes are the
// line end, so chopped(2) on it gives a body that stops right after the dashes.
QByteArray closing()
{
    return "--" + kBoundary + "--\r\n";
}

// Built from kBoundary when the program starts. Both are objects of this source file and are
// initialized in the order they are defined, so this one has to stay below kBoundary.
const QByteArray kMultipart = "multipart/form-data; boundary=" + kBoundary;

} // namespace

// Most tests talk to one shared router that initTestCase() starts on a free loopback port; a test
// that needs other limits, settings or routes builds its own with makeRouter(). Handlers record
// their calls in mCalls from the router's threads, and init() empties that list and the upload
// folder before each test function and each data row, so a test sees only its own calls.
class TestHttpRouter : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> mEnv;
    // A folder outside the data directory, the place that links and parent segments must not
    // reach. It lives as long as the test object and is deleted with it.
    QTemporaryDir mOutside;
    std::unique_ptr<HttpRouter> mRouter;
    quint16 mPort = 0;
    // Guards mCalls: the handlers append to it on the router's threads while the test reads or
    // clears it on the main thread.
    QMutex mLock;
    QList<Call> mCalls;

    QString root() const { return mEnv->dataDir(); }
    // The folder in which uploads to the route "/files/ppt" are expected: the route's path taken
    // below the data directory. init() removes it, so it exists only after a test or an upload has
    // made it.
    QString uploadDir() const { return root() + QStringLiteral("/files/ppt"); }

    // Hands out a copy taken under the lock, so the test can walk through it while a handler is
    // still adding to the original.
    QList<Call> calls()
    {
        QMutexLocker lock(&mLock);
        return mCalls;
    }

    // Makes a handler that notes its call and answers with a fixed reply. With the default empty
    // reply the tests expect the router's echo, "url:<target>\nbody:<body>", instead; with "done"
    // the reply is just "done". The handler keeps a pointer to this test object, so a router has
    // to be gone before the object is.
    RouteHandler recorder(const QString &route, const QString &reply = QString())
    {
        return [this, route, reply](const QString &path, QString &out, QMap<QString, QString> &params) {
            QMutexLocker lock(&mLock);
            mCalls << Call{route, path, toVariantMap(params), QThread::currentThread()->objectName()};
            out = reply;
        };
    }

    // Builds a router with the routes of the tests but does not start it: the caller may still add
    // routes or set deadlines, then calls listen(). Each router made here records into the same
    // mCalls. The settings in server.ini count as they are at this call, which the tests of the
    // bounds rely on.
    std::unique_ptr<HttpRouter> makeRouter(const QString &rootDir)
    {
        auto router = std::make_unique<HttpRouter>(rootDir);
        router->setListenAddress(QHostAddress::LocalHost);
        // As the command server has it: the heartbeat quick (and the phone's greeting), the
        // others on handler threads.
        router->setGreetingRoute(QStringLiteral("/heartbeat"));
        router->addQuickGetRoute(QStringLiteral("/heartbeat"), recorder(QStringLiteral("heartbeat")));
        router->addGetRoute(QStringLiteral("/install"), recorder(QStringLiteral("install")));
        router->addGetRoute(QStringLiteral("/fileSize"),
                            recorder(QStringLiteral("fileSize"), "{ \"size\":0 }"));
        router->addPostRoute(QStringLiteral("/form"), recorder(QStringLiteral("form")));
        router->addPostRoute(QStringLiteral("/replying"), recorder(QStringLiteral("replying"), "done"));
        router->addPostRoute(QStringLiteral("/user_login"), recorder(QStringLiteral("user_login")));
        router->addPostRoute(QStringLiteral("/files/ppt"), recorder(QStringLiteral("files/ppt")));
        router->addPostRoute(QStringLiteral("/Info/students"), recorder(QStringLiteral("Info/students")));
        return router;
    }

    // Sends one request to the shared router and gives back the reply as raw bytes. Tests with a
    // router of their own call RawHttpClient::exchange with that router's port.
    QByteArray exchange(const QByteArray &request) { return RawHttpClient::exchange(mPort, request); }

    // Hidden and system entries are listed too, so a temporary file or a dangling link left behind
    // by a failed upload shows up and fails the comparison. The names come sorted, and the
    // expected lists have to be written in that order.
    QStringList uploadedFiles() const
    {
        return QDir(uploadDir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // A run of `count` ports on 127.0.0.1, all held by servers of the test.
    static QList<QTcpServer *> holdPorts(int count)
    {
        // The system picks the first port, and the ports after it may belong to somebody else, so
        // the whole search is repeated up to 50 times until an unbroken run is found.
        for (int attempt = 0; attempt < 50; ++attempt) {
            QTcpServer probe;
            // A base above 65000 is passed over so that base + i cannot run past 65535 and wrap
            // around in quint16.
            if (!probe.listen(QHostAddress::LocalHost, 0) || probe.serverPort() > 65000)
                continue;
            const quint16 base = probe.serverPort();
            // The probe has to let go of its port before the first held server can take it.
            // Another process may grab the port in between; the listen below then fails and the
            // next attempt starts over.
            probe.close();
            QList<QTcpServer *> held;
            for (int i = 0; i < count; ++i) {
                auto *server = new QTcpServer;
                if (!server->listen(QHostAddress::LocalHost, quint16(base + i))) {
                    delete server;
                    break;
                }
                held << server;
            }
            // Only a full run is handed out, and the caller then owns the servers and deletes
            // them. A shorter run is released before the next attempt, otherwise its ports would
            // stay taken.
            if (held.size() == count)
                return held;
            qDeleteAll(held);
        }
        // An empty list says that no run was found; the callers check the size before they use the
        // first element.
        return {};
    }

private Q_SLOTS:
    // Lays out what the exam file rows need: pages under exam, a file beside exam that must stay
    // out of reach, and two links inside exam that lead out of the data directory. The environment
    // comes first because root() reads the data directory from it.
    void initTestCase()
    {
        mEnv = std::make_unique<TestEnv>();
        QVERIFY(writeFile(root() + QStringLiteral("/exam/paper/1.html"), "<html>第一题</html>"));
        // The size is given because the bytes hold zeros: built from the literal alone, the array
        // would end at the first of them, after 8 of its 16 bytes.
        QVERIFY(writeFile(root() + QStringLiteral("/exam/pic.png"),
                          QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
        // It lies one level above the exam folder, so "/../secret.txt" names a file that really
        // exists. A 404 for it then means refused and not merely absent.
        QVERIFY(writeFile(root() + QStringLiteral("/secret.txt"), "teacher's notes"));
        QVERIFY(writeFile(mOutside.path() + QStringLiteral("/secret.html"), "outside"));
        QVERIFY(QFile::link(mOutside.path(), root() + QStringLiteral("/exam/out")));
        QVERIFY(QFile::link(mOutside.path() + QStringLiteral("/secret.html"),
                            root() + QStringLiteral("/exam/link.html")));
        QVERIFY(QDir().mkpath(mOutside.path() + QStringLiteral("/inside")));
        mRouter = makeRouter(root());
        // Port 0 lets the system choose a free port, so runs side by side do not collide; the port
        // chosen is read back right after.
        QVERIFY(mRouter->listen(0));
        mPort = mRouter->serverPort();
    }
    // The router goes first: it works on the data directory that belongs to the environment.
    void cleanupTestCase()
    {
        mRouter.reset();
        mEnv.reset();
    }
    // Runs before each test function and also before each row of a data-driven one, which is what
    // lets uploads() expect exactly one file in the folder. Other folders, such as Info/students,
    // are not cleared here.
    void init()
    {
        QMutexLocker lock(&mLock);
        mCalls.clear();
        QDir(uploadDir()).removeRecursively();
    }

    // Pins the port range and the number of handler threads, so that changing one of them has to
    // be a deliberate step. The casts are there because QCOMPARE wants the same type on both
    // sides.
    void constants()
    {
        QCOMPARE(HttpRouter::kFirstPort, quint16(8792));
        QCOMPARE(HttpRouter::kLastPort, quint16(9000));
        QCOMPARE(HttpRouter::kHandlerThreads, 5);
    }

    // Each row is a request and the complete reply, head included. The recorder routes give no
    // text of their own, so most replies are the echo: the target exactly as sent, query and all,
    // then the body.
    void repliesByteForByte_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray html = "<html>第一题</html>";
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("route") << get("/heartbeat?type=1")
                               << expectedTextReply(200, "url:/heartbeat?type=1\nbody:");
        QTest::newRow("route on a handler thread")
            << get("/install?name=a") << expectedTextReply(200, "url:/install?name=a\nbody:");
        // The route is found although the path ends in a slash, while the echo still shows the
        // target as it was sent.
        QTest::newRow("route with a trailing slash")
            << get("/heartbeat/?type=1") << expectedTextReply(200, "url:/heartbeat/?type=1\nbody:");
        QTest::newRow("other letter case is no route")
            << get("/Heartbeat?type=1") << expectedTextReply(404, "url:/Heartbeat?type=1\nbody:");
        QTest::newRow("POST to a GET route")
            << post("/heartbeat", "type=1", "application/x-www-form-urlencoded")
            << expectedTextReply(404, "url:/heartbeat\nbody:type=1");
        // The path is only a POST route, so a GET of it falls through to the exam files and finds
        // none there: 404, not 405.
        QTest::newRow("GET of a POST route looks for a file")
            << get("/files/ppt") << expectedTextReply(404, "url:/files/ppt\nbody:");
        // The length is counted in bytes: 6 and 7 for the tags and 3 for each of the three
        // characters make 22.
        QTest::newRow("exam file") << get("/paper/1.html")
                                   << expectedHead(200, "text/html; charset=UTF-8", html.size()) + html;
        QTest::newRow("exam file with a query")
            << get("/paper/1.html?t=5") << expectedHead(200, "text/html; charset=UTF-8", html.size()) + html;
        QTest::newRow("a picture is sent as html too")
            << get("/pic.png") << expectedHead(200, "text/html; charset=UTF-8", png.size()) + png;
        // A folder that exists answers 403, unlike a missing name, which answers 404. The root
        // stands for the exam folder itself.
        QTest::newRow("root: the folder is no file") << get("/") << expectedTextReply(403, "url:/\nbody:");
        QTest::newRow("a folder") << get("/paper") << expectedTextReply(403, "url:/paper\nbody:");
        QTest::newRow("missing file")
            << get("/paper/2.html") << expectedTextReply(404, "url:/paper/2.html\nbody:");
        QTest::newRow("parent segment")
            << get("/../secret.txt") << expectedTextReply(404, "url:/../secret.txt\nbody:");
        // Starts in a real subfolder and climbs two levels, from exam/paper to the data directory,
        // so a check that looks only at the start of the path would let it through.
        QTest::newRow("parent segment further in")
            << get("/paper/../../secret.txt") << expectedTextReply(404, "url:/paper/../../secret.txt\nbody:");
        // The path holds no parent segment at all; only following the link shows that the file
        // lies outside. The answer is the same 404 as for a missing file.
        QTest::newRow("through a link out of the folder")
            << get("/out/secret.html") << expectedTextReply(404, "url:/out/secret.html\nbody:");
        QTest::newRow("a link to a file outside")
            << get("/link.html") << expectedTextReply(404, "url:/link.html\nbody:");
        QTest::newRow("handler's reply")
            << get("/fileSize?filename=/files/x.pptx") << expectedTextReply(200, "{ \"size\":0 }");
        QTest::newRow("POST handler's reply") << post("/replying", "x=1", "application/x-www-form-urlencoded")
                                              << expectedTextReply(200, "done");
        // For a routed form the echo shows the fields decoded: %3D has become "=" and the plus a
        // blank.
        QTest::newRow("form echo is the decoded body")
            << post("/form", "a=1&b=x%3Dy&c=A+B", "application/x-www-form-urlencoded")
            << expectedTextReply(200, "url:/form\nbody:a=1&b=x=y&c=A B");
        // Without a route nothing is decoded, so %41 comes back as it was sent and not as "A".
        QTest::newRow("unrouted POST echoes the raw body")
            << post("/nowhere", "a=%41", "") << expectedTextReply(404, "url:/nowhere\nbody:a=%41");
        QTest::newRow("UTF-8 echo") << post("/form", "n=%E7%8E%8B", "")
                                    << expectedTextReply(200, "url:/form\nbody:n=王");
    }
    // Compares the whole reply, so a header added to the router's replies has to be added to the
    // helpers that build the expected text as well.
    void repliesByteForByte()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QCOMPARE(exchange(request), reply);
    }

    // Four requests, three calls: a trailing slash and a doubled leading one still reach the
    // route, another letter case does not. The handler gets the tidied path "/heartbeat" in all
    // three. The requests go one after the other, so call i carries type i + 1, and type 4 must
    // not appear.
    void routesMatchTheDecodedPathExactly()
    {
        exchange(get("/heartbeat?type=1"));
        exchange(get("/heartbeat/?type=2"));
        exchange(get("//heartbeat?type=3"));
        exchange(get("/Heartbeat?type=4"));
        const QList<Call> got = calls();
        QCOMPARE(got.size(), 3);
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).route, QStringLiteral("heartbeat"));
            QCOMPARE(got.at(i).path, QStringLiteral("/heartbeat"));
            QCOMPARE(got.at(i).params, (QVariantMap{{"type", QString::number(i + 1)}}));
        }
    }

    // The heartbeat, a quick route, is answered on the network thread while every handler thread
    // is held; one whose body was spooled to a file waits for a handler thread, since its echo
    // reads the file.
    void aQuickRouteIsAnsweredWhileEveryHandlerIsBusy()
    {
        // Atomic because the handlers read and count on the router's threads while the test sets
        // and reads them on its own.
        std::atomic_bool release{false};
        std::atomic_int holding{0};
        auto router = makeRouter(root());
        // Declared after the router, so it runs before the router is destroyed. If a check fails
        // and the function returns early, the held handlers are let go at once instead of sleeping
        // on until their own limit.
        const auto releaseAll = qScopeGuard([&release]() { release = true; });
        router->addGetRoute(QStringLiteral("/hold"),
                            [&](const QString &, QString &, QMap<QString, QString> &) {
                                ++holding;
                                // Leaves by itself after about 30 seconds (6000 naps of 5 ms), so
                                // a test that hangs elsewhere does not keep the threads for good.
                                for (int waited = 0; !release && waited < 30000; waited += 5)
                                    QThread::msleep(5);
                            });
        QVERIFY(router->listen(0));
        const quint16 port = router->serverPort();
        std::vector<std::unique_ptr<RawHttpClient>> held;
        // One connection for each handler thread, kept in the vector so that it stays open; a
        // client destroyed here would drop its request.
        for (int i = 0; i < HttpRouter::kHandlerThreads; ++i) {
            held.push_back(std::make_unique<RawHttpClient>());
            QVERIFY(held.back()->connectTo(port));
            held.back()->send(get("/hold"));
        }
        // Waits until all the handlers are really inside their loop. Without this the heartbeat
        // might be answered while a handler thread was still free, and the test would prove
        // nothing.
        QTRY_COMPARE_WITH_TIMEOUT(holding.load(), HttpRouter::kHandlerThreads, 15000);

        QCOMPARE(RawHttpClient::exchange(port, get("/heartbeat?type=2")),
                 expectedTextReply(200, "url:/heartbeat?type=2\nbody:"));
        // Two MiB is enough for the body to be spooled to a file, the case in which even a quick
        // route has to wait.
        const QByteArray body(2 * 1024 * 1024, 'b');
        RawHttpClient spooled;
        QVERIFY(spooled.connectTo(port));
        spooled.send("GET /heartbeat?type=3 HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body);
        // No reply within half a second, while the heartbeat without a body was answered above:
        // the spooled request is waiting for a handler thread.
        QCOMPARE(spooled.readReply(500), QByteArray());

        release = true;
        for (const auto &client : held)
            QCOMPARE(client->readReply(), expectedTextReply(200, "url:/hold\nbody:"));
        QCOMPARE(spooled.readReply(),
                 expectedTextReply(200, "url:/heartbeat?type=3\nbody:" + body.left(1024)));
        // Only the two heartbeats are recorded, since the "/hold" handler notes nothing. Their
        // order is certain: the second could run only after the release.
        const QList<Call> got = calls();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0).params, (QVariantMap{{"type", "2"}}));
        QCOMPARE(got.at(0).thread, QStringLiteral("http-network"));
        QCOMPARE(got.at(1).params, (QVariantMap{{"type", "3"}}));
        QVERIFY(got.at(1).thread != QStringLiteral("http-network"));
    }

    // The same request that gives 403 when the exam folder exists gives 404 when there is none.
    void rootWithoutExamFolderIsMissing()
    {
        QTemporaryDir empty;
        auto router = makeRouter(empty.path());
        QVERIFY(router->listen(0));
        QCOMPARE(RawHttpClient::exchange(router->serverPort(), get("/")),
                 expectedTextReply(404, "url:/\nbody:"));
    }

    // The rows fix the order of work: the body is cut at the plain "&" and at the first plain "="
    // of each piece, and only then decoded. That is why an escaped separator ends up inside a
    // value.
    void formFields_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QVariantMap>("fields");
        const QByteArray form = "application/x-www-form-urlencoded";
        QTest::newRow("escaped equals stays in the value") << QByteArray("/form") << QByteArray("a=1&b=x%3Dy")
                                                           << form << QVariantMap{{"a", "1"}, {"b", "x=y"}};
        QTest::newRow("plus is a blank")
            << QByteArray("/form") << QByteArray("name=A+B") << form << QVariantMap{{"name", "A B"}};
        QTest::newRow("escaped plus stays")
            << QByteArray("/form") << QByteArray("v=%2B1") << form << QVariantMap{{"v", "+1"}};
        // Only one piece, since %26 is no separator yet. It is cut at its first "=", which gives
        // the key v and the value "x&y=z", with the later "=" kept.
        QTest::newRow("escaped ampersand stays in the value")
            << QByteArray("/form") << QByteArray("v=x%26y=z") << form << QVariantMap{{"v", "x&y=z"}};
        QTest::newRow("repeated key: last wins")
            << QByteArray("/form") << QByteArray("k=1&k=2") << form << QVariantMap{{"k", "2"}};
        // "junk" and the empty piece between the two ampersands are dropped, but "b=" counts: a
        // key with an empty value is still a field.
        QTest::newRow("pieces without equals skipped") << QByteArray("/form") << QByteArray("a=1&junk&&b=")
                                                       << form << QVariantMap{{"a", "1"}, {"b", ""}};
        QTest::newRow("nothing trimmed")
            << QByteArray("/form") << QByteArray(" k = v ") << form << QVariantMap{{" k ", " v "}};
        QTest::newRow("UTF-8") << QByteArray("/form") << QByteArray("n=%E7%8E%8B%E4%B8%BD") << form
                               << QVariantMap{{"n", QStringLiteral("王丽")}};
        // No plain "=" or "&" is left in this body, so read the usual way it would give no field.
        // It is expected to be decoded first and then cut: teamId=3 and type=x.
        QTest::newRow("a body encoded whole") << QByteArray("/form") << QByteArray("teamId%3D3%26type%3Dx")
                                              << form << QVariantMap{{"teamId", "3"}, {"type", "x"}};
        // The route is still called, with an empty map. A handler cannot count on values put into
        // the URL of a POST.
        QTest::newRow("fields in the query are not read")
            << QByteArray("/form?k=v") << QByteArray() << form << QVariantMap();
        QTest::newRow("no content type is a form")
            << QByteArray("/form") << QByteArray("a=1") << QByteArray() << QVariantMap{{"a", "1"}};
        // "<lower>" is a marker and not a content type: formFields() sees it and writes the
        // request by hand with the header name in small letters.
        QTest::newRow("a header name in any letter case")
            << QByteArray("/form") << QByteArray("a=1") << QByteArray("<lower>") << QVariantMap{{"a", "1"}};
    }
    // Looks at the status line only, since the echo has its own rows, and then at the one recorded
    // call, whose map must match in full.
    void formFields()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QVariantMap, fields);
        QByteArray request;
        if (contentType == "<lower>") {
            request = "POST " + target + " HTTP/1.1\r\ncontent-type: application/x-www-form-urlencoded\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        } else {
            request = post(target, body, contentType);
        }
        QVERIFY(exchange(request).startsWith("HTTP/1.1 200 OK\r\n"));
        const QList<Call> got = calls();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().path, QStringLiteral("/form"));
        QCOMPARE(got.first().params, fields);
    }

    // Each row gives a body, the name and content expected on disk, and the status. An empty
    // stored name means that the folder must stay empty.
    void uploads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("content");
        // The status the phone gets: a file not stored is never answered 200.
        QTest::addColumn<int>("status");
        const QByteArray pptx = fileBytes(5000, 1);
        const QByteArray other = fileBytes(300, 2);
        QTest::newRow("one part") << partOf("c.pptx", pptx) + closing() << "c.pptx" << pptx << 200;
        // The second part is ignored without a complaint: the reply is still 200 and d.pptx must
        // not appear in the folder.
        QTest::newRow("a second part is not stored")
            << partOf("c.pptx", pptx) + partOf("d.pptx", other) + closing() << "c.pptx" << pptx << 200;
        QTest::newRow("no line end after the closing boundary")
            << partOf("c.pptx", pptx) + closing().chopped(2) << "c.pptx" << pptx << 200;
        // Two line ends stand before the delimiter. Only the last one belongs to it, so the stored
        // file still ends with its own.
        QTest::newRow("content ending in a line end")
            << partOf("c.pptx", "slide\r\n") + closing() << "c.pptx" << QByteArray("slide\r\n") << 200;
        // The content holds a line that starts like the delimiter, "--" and the first ten
        // characters of the boundary, and then goes on differently. A search that settled for a
        // partial match would cut the file there.
        QTest::newRow("content holding the boundary's dashes")
            << partOf("c.pptx", "a\r\n--" + kBoundary.left(10) + "b") + closing() << "c.pptx"
            << QByteArray("a\r\n--" + kBoundary.left(10) + "b") << 200;
        QTest::newRow("empty content") << partOf("c.pptx", "") + closing() << "c.pptx" << QByteArray() << 200;
        // The part is written with bare line feeds throughout. The one before the closing
        // delimiter is not content either, so "ab" is stored and not "ab" with a line end.
        QTest::newRow("line feeds only")
            << QByteArray("--" + kBoundary +
                          "\nContent-Disposition: form-data; name=\"f\"; filename=\"lf.txt\"\n\nab\n--" +
                          kBoundary + "--\n")
            << "lf.txt" << QByteArray("ab") << 200;
        // Stored as x.pptx inside the upload folder. uploads() also checks that no x.pptx turned
        // up one level higher, where the path as sent would have put it.
        QTest::newRow("parent in the name: last component kept")
            << partOf("../x.pptx", pptx) + closing() << "x.pptx" << pptx << 200;
        QTest::newRow("Windows path: last component kept")
            << partOf("C:\\Users\\t\\y.pptx", pptx) + closing() << "y.pptx" << pptx << 200;
        QTest::newRow("Chinese name")
            << partOf("第一课.pptx", pptx) + closing() << QStringLiteral("第一课.pptx") << pptx << 200;
        // 250 letters and the five characters of ".pptx" make 255 bytes, the longest name that is
        // still taken; the row with 251 letters is one byte past it.
        QTest::newRow("name of 255 bytes")
            << partOf(QByteArray(250, 'n') + ".pptx", pptx) + closing()
            << QString(250, QLatin1Char('n')) + QStringLiteral(".pptx") << pptx << 200;
        QTest::newRow("empty name stores nothing")
            << partOf("", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("dot stores nothing") << partOf(".", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("dot dot stores nothing")
            << partOf("a/..", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("no file name at all")
            << QByteArray("--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n" +
                          closing())
            << "" << QByteArray() << 400;
        // Chopping off the line end leaves content that no delimiter ever closes. Such an upload
        // may have been cut off on its way, so nothing of it is kept.
        QTest::newRow("no closing boundary stores nothing")
            << partOf("c.pptx", pptx).chopped(2) << "" << QByteArray() << 400;
        QTest::newRow("headers that never end")
            << QByteArray("--" + kBoundary + "\r\nContent-Disposition: x\r\n") << "" << QByteArray() << 400;
        // Names that could only be stored cut or mangled are refused, not stored otherwise.
        QTest::newRow("name of 256 bytes")
            << partOf(QByteArray(251, 'n') + ".pptx", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("name of 4096 bytes")
            << partOf(QByteArray(4091, 'n') + ".pptx", pptx) + closing() << "" << QByteArray() << 400;
        // Only 100 characters, but three bytes each in UTF-8: the bound counts bytes, so 300 is
        // too long.
        QTest::newRow("100 Chinese characters (300 bytes)")
            << partOf(QString(100, QChar(0x8BFE)).toUtf8(), pptx) + closing() << "" << QByteArray() << 400;
        // The first byte, 0xB5, cannot start a character in UTF-8, so the name cannot be read as
        // text without guessing its encoding.
        QTest::newRow("name in GBK bytes")
            << partOf("\xb5\xda\xd2\xbb\xbf\xce.pptx", pptx) + closing() << "" << QByteArray() << 400;
        // The explicit length carries what stands behind the zero byte; a plain literal would stop
        // there and send the harmless looking "a.pptx".
        QTest::newRow("name with a NUL")
            << partOf(QByteArray("a.pptx\0.sh", 11), pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("name with a control character")
            << partOf("a\x01b.pptx", pptx) + closing() << "" << QByteArray() << 400;
        // A line break ends the header line inside the name: neither the part before it is
        // stored, nor does the rest reach the log as a line of its own.
        QTest::newRow("name with a line break")
            << partOf("line\n2026-01-01 00:00:00 forged.pptx", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("name with CR LF")
            << partOf("line\r\nforged.pptx", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("name with a CR") << partOf("line\rforged.pptx", pptx) + closing() << "" << QByteArray() << 400;
        // A name of blanks (or blanks and dots) names nothing a teacher can tell apart.
        QTest::newRow("a blank") << partOf(" ", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("blanks") << partOf("   ", pptx) + closing() << "" << QByteArray() << 400;
        // The three bytes are U+3000, the wide blank of Chinese text: blank means more here than
        // the ASCII space.
        QTest::newRow("an ideographic blank")
            << partOf("\xe3\x80\x80", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("blanks and dots") << partOf(" . ", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("three dots") << partOf("...", pptx) + closing() << "" << QByteArray() << 400;
        QTest::newRow("a blank inside a name")
            << partOf("lesson 1.pptx", pptx) + closing() << "lesson 1.pptx" << pptx << 200;
    }
    // Sends the row's body and checks the three places where the outcome shows: the reply, the
    // folder and the log. Success must give the exact echo with an empty body; a refusal needs
    // only its status and the words "upload not stored: ", because the reason differs from row to
    // row.
    void uploads()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, stored);
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        LogCapture log;
        const QByteArray reply = exchange(post("/files/ppt", body, kMultipart));
        if (status == 200) {
            QCOMPARE(reply, expectedTextReply(200, "url:/files/ppt\nbody:"));
        } else {
            QVERIFY2(reply.startsWith("HTTP/1.1 " + QByteArray::number(status) + " "),
                     reply.left(200).constData());
            QVERIFY2(reply.contains("upload not stored: "), reply.left(400).constData());
        }
        // The router deals with an upload itself: the route's handler is not called, whether the
        // file was stored or refused.
        QVERIFY(calls().isEmpty());
        if (stored.isEmpty()) {
            QCOMPARE(uploadedFiles(), QStringList());
            // A refusal is logged exactly once, so a log full of retries still shows one line for
            // each upload.
            QVERIFY(log.count(QStringLiteral("upload to /files/ppt not stored")) == 1);
        } else {
            QCOMPARE(uploadedFiles(), QStringList{stored});
            QCOMPARE(readFile(uploadDir() + QLatin1Char('/') + stored), content);
            QVERIFY(
                log.contains(QStringLiteral("write content to: ") + uploadDir() + QLatin1Char('/') + stored));
        }
        QVERIFY(log.contains(QStringLiteral("contentType: ") + QString::fromLatin1(kMultipart)));
        // The logged boundary has two dashes more than the one in the header: it is the delimiter
        // as it stands in the body.
        QVERIFY(log.contains(QStringLiteral("boundary: --") + QString::fromLatin1(kBoundary)));
        QVERIFY(!QFile::exists(root() + QStringLiteral("/files/x.pptx")));
        // Whatever the name holds, each message is one line of the log.
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), qPrintable(line));
    }

    // A store that fails on the disk is answered as a failure, with the reason.
    void anUploadThatCannotBeWrittenIsAFailure()
    {
        // A folder that already has the upload's name makes the write fail whatever rights the
        // test runs with, which file permissions would not do for root.
        QVERIFY(QDir().mkpath(uploadDir() + QStringLiteral("/taken.pptx")));
        LogCapture log;
        const QByteArray reply =
            exchange(post("/files/ppt", partOf("taken.pptx", "x") + closing(), kMultipart));
        QVERIFY2(reply.startsWith("HTTP/1.1 500 "), reply.constData());
        QVERIFY(reply.contains("upload not stored: taken.pptx cannot be written"));
        QVERIFY(log.count(QStringLiteral("upload to /files/ppt not stored (500)")) == 1);
        // The failed store must leave what was in its way as it was.
        QVERIFY(QFileInfo(uploadDir() + QStringLiteral("/taken.pptx")).isDir());
    }

    // 9000 bytes first, then 5 under the same name. Writing over the old file in place would leave
    // its tail behind, and the single name left in the folder shows that no temporary file stayed.
    void aShorterUploadReplacesTheFileWhole()
    {
        exchange(post("/files/ppt", partOf("c.pptx", fileBytes(9000, 3)) + closing(), kMultipart));
        exchange(post("/files/ppt", partOf("c.pptx", "short") + closing(), kMultipart));
        QCOMPARE(readFile(uploadDir() + QStringLiteral("/c.pptx")), QByteArray("short"));
        QCOMPARE(uploadedFiles(), QStringList{"c.pptx"});
    }

    // The link sits in the upload folder under the very name that is uploaded. Writing through it
    // would change a file outside the data directory, so the name is refused and the target must
    // still read "kept".
    void anUploadDoesNotFollowALinkOut()
    {
        QVERIFY(writeFile(mOutside.path() + QStringLiteral("/target.pptx"), "kept"));
        QVERIFY(QDir().mkpath(uploadDir()));
        QVERIFY(QFile::link(mOutside.path() + QStringLiteral("/target.pptx"),
                            uploadDir() + QStringLiteral("/evil.pptx")));
        LogCapture log;
        QVERIFY(exchange(post("/files/ppt", partOf("evil.pptx", "replaced") + closing(), kMultipart))
                    .startsWith("HTTP/1.1 400 "));
        QCOMPARE(readFile(mOutside.path() + QStringLiteral("/target.pptx")), QByteArray("kept"));
        QCOMPARE(log.count(QStringLiteral(
                     "upload to /files/ppt not stored (400): file name \"evil.pptx\" refused")),
                 1);
    }

    // Five MiB and three bytes, so the size is no multiple of a usual block and the last read
    // comes up short. The small second part checks that the end of the first is found after that
    // much content.
    void aLargeUploadIsStoredByteForByte()
    {
        const QByteArray video = fileBytes(5 * 1024 * 1024 + 3, 4);
        QCOMPARE(exchange(post("/files/ppt", partOf("v.mp4", video) + partOf("w.mp4", "x") + closing(),
                               kMultipart)),
                 expectedTextReply(200, "url:/files/ppt\nbody:"));
        QCOMPARE(readFile(uploadDir() + QStringLiteral("/v.mp4")), video);
    }

    // The folder follows from the route: "/Info/students" stores below Info/students in the data
    // directory. init() does not clear that folder, so the file stays until a later test removes
    // it.
    void uploadsLandInTheirRoutesFolder()
    {
        exchange(post("/Info/students", partOf("students.json", "[]") + closing(), kMultipart));
        QCOMPARE(readFile(root() + QStringLiteral("/Info/students/students.json")), QByteArray("[]"));
        QVERIFY(calls().isEmpty());
    }

    // The needle is 8 bytes and a slice 16. At 14 and 15 it lies across the first edge, 14 to 21
    // for the former; at 16 it starts exactly on the edge, and at 31 only its first byte lies
    // before the next one.
    void delimiterIsFoundAcrossReads_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("slice");
        for (int at : {0, 1, 14, 15, 16, 17, 31, 40})
            QTest::newRow(qPrintable(QStringLiteral("at %1").arg(at))) << at << 16;
        // With slices of 3 the 8 bytes cannot fit into one read, so the search has to carry bytes
        // over more than one edge.
        QTest::newRow("needle longer than a slice") << 37 << 3;
    }
    void delimiterIsFoundAcrossReads()
    {
        QFETCH(int, at);
        QFETCH(int, slice);
        const QByteArray needle = "\n--bound";
        QByteArray data(64, 'x');
        // Replaces as many bytes as it puts in, so the data stays 64 bytes long with one needle in
        // it.
        data.replace(at, needle.size(), needle);
        QBuffer device(&data);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(MultipartUpload::indexOf(&device, needle, 0, slice), qint64(at));
        // Starting one byte after the match must find nothing. It shows that the start position is
        // respected and that the match before it is not reported again.
        QCOMPARE(MultipartUpload::indexOf(&device, needle, at + 1, slice), qint64(-1));
    }

    // Uploads as the common HTTP clients send them by default (curl -F, Python's requests and
    // urllib, wget, Node's fetch, the JDK, a browser's FormData): each is stored whole under its
    // name and answered 200.
    void realClientsUploads_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("content");
        const QByteArray pptx = fileBytes(3000, 4);
        // Takes the header lines ready made, each with its line end, so that a row decides how a
        // header name is spelled, which post() does not allow.
        const auto request = [](const QByteArray &headers, const QByteArray &body) {
            return "POST /files/ppt HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                   "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        const QByteArray typed = "Content-Type: " + kMultipart + "\r\n";
        // An ordinary field without a file name. Standing in front of the file it must be passed
        // over, although the first part of a body is otherwise the one that gets stored.
        const QByteArray field = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n";
        const QByteArray large = fileBytes(2 * 1024 * 1024 + 3, 5);
        QTest::newRow("header name in lower case, 2 MiB (Node's fetch)")
            << request("content-type: " + kMultipart + "\r\n", partOf("n.pptx", large) + closing()) << "n.pptx"
            << large;
        QTest::newRow("a form field before the file (curl -F a=1 -F file=@, requests, FormData)")
            << request(typed, field + partOf("c.pptx", pptx) + closing()) << "c.pptx" << pptx;
        QTest::newRow("a blank line before the first boundary")
            << request(typed, "\r\n" + partOf("b.pptx", pptx) + closing()) << "b.pptx" << pptx;
        QTest::newRow("a name holding ; and =")
            << request(typed, partOf("a;b=c.pptx", pptx) + closing()) << "a;b=c.pptx" << pptx;
        // There is no plain filename here. The encoded one names its character set, then the
        // percent-encoded bytes, which decode to the two characters of the expected name.
        QTest::newRow("the name in filename* only")
            << request(typed, "--" + kBoundary +
                                  "\r\nContent-Disposition: form-data; name=\"file\"; "
                                  "filename*=UTF-8''%E7%AC%AC%E4%B8%80.pptx\r\n\r\n" +
                                  pptx + "\r\n" + closing())
            << QStringLiteral("第一.pptx") << pptx;
        QTest::newRow("content-disposition in lower case")
            << request(typed, "--" + kBoundary +
                                  "\r\ncontent-disposition: form-data; name=\"file\"; filename=\"l.pptx\"\r\n\r\n" +
                                  pptx + "\r\n" + closing())
            << "l.pptx" << pptx;
    }
    // Empties the folder before and after, so that exactly one stored name is expected, then
    // checks the content whole and that the route's handler stayed out of it.
    void realClientsUploads()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, stored);
        QFETCH(QByteArray, content);
        QVERIFY(QDir(uploadDir()).removeRecursively());
        const QByteArray reply = exchange(request);
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.left(300).constData());
        QCOMPARE(uploadedFiles(), QStringList{stored});
        QVERIFY(readFile(uploadDir() + QLatin1Char('/') + stored) == content);
        QVERIFY(calls().isEmpty());
        QVERIFY(QDir(uploadDir()).removeRecursively());
    }

    // A file goes to the upload folders only: an upload to another route makes no folder of its
    // name in the data directory and is refused.
    void uploadsToOtherRoutesAreRefused()
    {
        // "/user_login" is a POST route of this router and would take a form, but it is no upload
        // folder: a multipart body gets 415 and the handler is not called.
        const QByteArray reply = exchange(post("/user_login", partOf("u.pptx", "x") + closing(), kMultipart));
        QVERIFY2(reply.startsWith("HTTP/1.1 415 "), reply.constData());
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/user_login")));
        QVERIFY(calls().isEmpty());
    }

    // A client that waits to be asked for its body (Expect: 100-continue) is asked at once.
    void aClientWaitingForContinueIsAsked()
    {
        // The body is built first because its length has to stand in the head, which is sent
        // alone.
        const QByteArray body = partOf("e.pptx", fileBytes(500, 6)) + closing();
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        client.send("POST /files/ppt HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + kMultipart +
                    "\r\nExpect: 100-continue\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\n\r\n");
        // The interim reply has to come while the server has only the head. A server that simply
        // waited for the body would leave this read empty after 5 seconds.
        QCOMPARE(client.readReply(5000), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
        client.send(body);
        QCOMPARE(client.readReply(), expectedTextReply(200, "url:/files/ppt\nbody:"));
        QVERIFY(QFile::exists(uploadDir() + QStringLiteral("/e.pptx")));
        QVERIFY(QDir(uploadDir()).removeRecursively());
    }

    // Both the echo and the log must hide the value. The echo shows the decoded body, where an "&"
    // inside the password looks like a separator, so the mask runs from the value to the end of
    // the body.
    void passwordsStayOutOfLogAndEcho_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("routed");
        // The password as sent, an encoded "&" and "=" in it included.
        QTest::newRow("login form") << post("/user_login", "userName=wangli&userPasswd=Secret%26x%3Dy",
                                            "application/x-www-form-urlencoded")
                                    << expectedTextReply(
                                           200, "url:/user_login\nbody:userName=wangli&userPasswd=******")
                                    << true;
        // The user name after the password is swallowed by the mask as well: hiding too much is
        // accepted so that no piece of a password with an "&" in it gets out.
        QTest::newRow("password first")
            << post("/user_login", "userPasswd=Secret&userName=wangli", "")
            << expectedTextReply(200, "url:/user_login\nbody:userPasswd=******") << true;
        QTest::newRow("body encoded whole")
            << post("/user_login", "userName%3Dwangli%26userPasswd%3DSecret", "")
            << expectedTextReply(200, "url:/user_login\nbody:userName=wangli&userPasswd=******") << true;
        // No handler knows this path, yet the echo of the 404 is masked too: a mistyped address
        // must not bring the password back.
        QTest::newRow("unrouted") << post("/user_logon", "userName=wangli&userPasswd=Secret", "")
                                  << expectedTextReply(
                                         404, "url:/user_logon\nbody:userName=wangli&userPasswd=******")
                                  << false;
    }
    void passwordsStayOutOfLogAndEcho()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(bool, routed);
        LogCapture log;
        QCOMPARE(exchange(request), reply);
        // The handler still gets the real password; only echo and log are masked. The row with %26
        // and %3D shows that it arrives decoded and in one piece, as "Secret&x=y".
        if (routed) {
            const QList<Call> got = calls();
            QCOMPARE(got.size(), 1);
            QCOMPARE(got.first().params.value("userName").toString(), QStringLiteral("wangli"));
            QVERIFY(got.first().params.value("userPasswd").toString().startsWith(QStringLiteral("Secret")));
            if (request.contains("Secret%26x%3Dy"))
                QCOMPARE(got.first().params.value("userPasswd").toString(), QStringLiteral("Secret&x=y"));
        }
        // A body with a password in it has no body line in the log at all, not even a masked one.
        // The loop after this looks for the word in all other lines.
        QCOMPARE(log.count(QStringLiteral("body: ")), 0);
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("Secret")), qPrintable(line));
    }

    // Whatever a body's size, its echo carries at most its first KiB (cut before a character the
    // bound would split), a form past 1 MiB is refused, and no log line holds more than a KiB of
    // it. The 3 MiB bodies lie in the kit's spill file, not in memory.
    void largeBodiesAreCutInEchoAndLog_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray big(3 * 1024 * 1024, 'a');
        // The character takes bytes 1023 to 1025, so a cut at 1024 would leave its first byte
        // alone. The expected echo therefore ends at 1023.
        const QByteArray straddling = QByteArray(1023, 'b') + "王" + QByteArray(4000, 'c');
        QTest::newRow("unrouted POST")
            << post("/nowhere", big, "") << expectedTextReply(404, "url:/nowhere\nbody:" + big.left(1024));
        QTest::newRow("GET route with a body")
            << "GET /heartbeat?type=1 HTTP/1.1\r\nContent-Length: " + QByteArray::number(big.size()) +
                   "\r\n\r\n" + big
            << expectedTextReply(200, "url:/heartbeat?type=1\nbody:" + big.left(1024));
        QTest::newRow("exam file lookup with a body")
            << "GET /paper/9.html HTTP/1.1\r\nContent-Length: " + QByteArray::number(big.size()) +
                   "\r\n\r\n" + big
            << expectedTextReply(404, "url:/paper/9.html\nbody:" + big.left(1024));
        QTest::newRow("character across the bound")
            << post("/nowhere", straddling, "")
            << expectedTextReply(404, "url:/nowhere\nbody:" + straddling.left(1023));
        // The bound holds for the whole body, key included: "type=" takes 5 bytes, which leaves
        // 1019 of the value.
        QTest::newRow("form echo") << post("/form", "type=" + QByteArray(5000, 'e'), "")
                                   << expectedTextReply(200, "url:/form\nbody:type=" + QByteArray(1019, 'e'));
    }
    // Each log line must stay under 1124 characters: one KiB of the body and room for the words
    // around it.
    void largeBodiesAreCutInEchoAndLog()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        LogCapture log;
        QCOMPARE(exchange(request), reply);
        for (const QString &line : log.lines())
            QVERIFY2(line.size() < 1024 + 100, qPrintable(line.left(200)));
    }

    // A form is read into memory whole: one past 1 MiB is answered 413 as soon as its head
    // says so, before a byte of its body is taken, and one of no declared length as soon as it
    // passes the bound; neither reaches its route. An upload of that size is no form.
    void aFormOverItsBoundIsRefusedAtItsHead()
    {
        LogCapture log;
        RawHttpClient declared;
        QVERIFY(declared.connectTo(mPort));
        // 1048581 is 5 more than the bound of 1048576. No byte of the body follows, so the 413 can
        // only come from the declared length.
        declared.send("POST /form HTTP/1.1\r\nContent-Length: 1048581\r\n\r\n");
        QVERIFY(declared.readReply().startsWith("HTTP/1.1 413"));
        QVERIFY(declared.waitForClosed());
        QTRY_COMPARE_WITH_TIMEOUT(
            log.lines().filter(QStringLiteral("body of 1048581 bytes over the bound of 1048576")).size(), 1,
            5000);
        RawHttpClient chunked;
        QVERIFY(chunked.connectTo(mPort));
        chunked.send("POST /form HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Two pieces of 512 KiB come to exactly the bound, which is still allowed; the single byte
        // sent as the third chunk goes past it. The chunk size is written in base 16, as chunked
        // encoding wants it.
        const QByteArray piece(512 * 1024, 'f');
        chunked.send(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        chunked.send(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        chunked.send("1\r\nf\r\n");
        QVERIFY(chunked.readReply().startsWith("HTTP/1.1 413"));
        QVERIFY(calls().isEmpty());
        // 1100 KiB is also more than 1 MiB, but an upload is not held to the bound of a form and
        // is stored.
        const QByteArray upload = partOf("big.pptx", fileBytes(1100 * 1024, 5)) + closing();
        QVERIFY(exchange(post("/files/ppt", upload, kMultipart)).startsWith("HTTP/1.1 200"));
    }

    // A file name of 20005 bytes makes the head of the part long. Neither the reply, which names
    // the reason, nor a log line may carry it whole.
    void aMultipartHeadIsLoggedCut()
    {
        LogCapture log;
        const QByteArray longName = QByteArray(20000, 'n') + ".pptx";
        const QByteArray reply = exchange(post("/files/ppt", partOf(longName, "x") + closing(), kMultipart));
        QVERIFY(reply.startsWith("HTTP/1.1 400 "));
        QVERIFY(reply.size() < 1024 + 300);
        for (const QString &line : log.lines())
            QVERIFY2(line.size() < 1024 + 100, qPrintable(line.left(200)));
    }

    // One host opens a thousand connections and trickles a request head into each, a byte at a
    // time: past 32 its connections are closed at once (one log line for all of them), the 32
    // it keeps are closed by the head deadline although bytes keep coming, another address is
    // served meanwhile, and the server serves on afterwards.
    void aTricklingHostCannotStarveOthers()
    {
        // A thousand client sockets and the server's own in one process.
        const qint64 openFiles = OpenFileLimit::raiseToHardLimit();
        // A thousand sockets on each side make 2000 descriptors, with some left for everything
        // else the process has open. The value -1 does not skip the test.
        if (openFiles != -1 && openFiles < 2200)
            QSKIP("the process may not open enough files");
        constexpr int kConnections = 1000;
        constexpr int kKept = 32;
        constexpr int kDeadlineMs = 8000;
        auto router = makeRouter(root());
        // The expected counts and the log text below are written for these defaults, so they are
        // checked first: another default fails here and not somewhere in the counting.
        QCOMPARE(router->limits().maxConnectionsPerPeer, kKept);
        QCOMPARE(router->limits().maxConnections, 256);
        router->setHeadDeadline(kDeadlineMs);
        QVERIFY(router->listen(0));
        const quint16 port = router->serverPort();
        LogCapture log;

        // One byte each 200 ms would need more than 13 minutes for these 4000 odd bytes, and the
        // blank line that ends a head is missing besides. No connection can finish its head before
        // the 8 seconds are over.
        const QByteArray head = "GET /heartbeat?type=1 HTTP/1.1\r\nX-Pad: " + QByteArray(4000, 'p');
        int closed = 0; // outlives the sockets (see below)
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        QHash<QTcpSocket *, int> sent;
        QTimer trickle;
        trickle.setInterval(200);
        // Each tick sends one more byte on each connection still open; sent counts them per socket
        // and starts at 0 for a socket it has not met. The timer fires only while the test waits
        // in its event loop.
        connect(&trickle, &QTimer::timeout, this, [&]() {
            for (const auto &socket : sockets) {
                if (socket->state() == QAbstractSocket::ConnectedState && sent[socket.get()] < head.size())
                    socket->write(head.constData() + sent[socket.get()]++, 1);
            }
        });
        trickle.start();
        // In batches, so that the server's accept queue never overflows into the clients' retries.
        while (int(sockets.size()) < kConnections) {
            for (int i = 0; i < 50; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                connect(socket.get(), &QTcpSocket::disconnected, this, [&closed]() { ++closed; });
                socket->connectToHost(QHostAddress::LocalHost, port);
                sockets.push_back(std::move(socket));
            }
            const int opened = int(sockets.size());
            // Waits until the server has dealt with the batch: after the first 50 connections 18
            // are closed, after the second 68, so 32 stay open throughout.
            QTRY_COMPARE_WITH_TIMEOUT(closed, qMax(0, opened - kKept), 10000);
        }
        QCOMPARE(closed, kConnections - kKept);
        QCOMPARE(log.count(QStringLiteral("HTTP connection from 127.0.0.1 closed at once: 32 connections "
                                          "open from this address")),
                 1);

        QElapsedTimer served;
        served.start();
        QTcpSocket other;
        QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        other.connectToHost(QHostAddress::LocalHost, port);
        other.write(get("/heartbeat?type=2"));
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += other.readAll()).endsWith("body:"), 10000);
        QVERIFY(reply.startsWith("HTTP/1.1 200 OK\r\n"));
        // Served while the host's connections were still held.
        QCOMPARE(closed, kConnections - kKept);
        qInfo() << "another address served in" << served.elapsed() << "ms";

        // The 32 that were kept must go too. The deadline runs from the server's side, so the wait
        // allows 10 seconds on top of it.
        QTRY_COMPARE_WITH_TIMEOUT(closed, kConnections, kDeadlineMs + 10000);
        int byDeadline = 0;
        for (const QString &line : log.lines())
            byDeadline += line.contains(QLatin1String("its request head was not in within 8000 ms"));
        QCOMPARE(byDeadline, kKept);
        // Confirms that the heads were really still on their way: a connection that had sent
        // everything would have been closed for another reason.
        for (const auto &socket : sockets) {
            if (sent[socket.get()] > 0)
                QVERIFY(sent[socket.get()] < head.size());
        }
        QVERIFY(exchange(get("/heartbeat?type=3")).startsWith("HTTP/1.1 200 OK\r\n"));
    }

    // The bounds come from server.ini: per address, and in all.
    void connectionBoundsComeFromTheSettings()
    {
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/max_connections_per_peer"), 3);
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/max_connections"), 4);
        auto router = makeRouter(root());
        // The file can go as soon as the router is built, because the bounds were read then.
        // Routers built later get the defaults again.
        QFile::remove(mEnv->appFile(QStringLiteral("server.ini")));
        QVERIFY(router->listen(0));
        const quint16 port = router->serverPort();

        // Declared before the sockets, so it outlives them: a socket still open at the end says
        // it disconnected while it is destroyed.
        int closed = 0;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        const auto open = [&](const char *from) {
            auto socket = std::make_unique<QTcpSocket>();
            connect(socket.get(), &QTcpSocket::disconnected, this, [&closed]() { ++closed; });
            socket->bind(QHostAddress(QString::fromLatin1(from)));
            socket->connectToHost(QHostAddress::LocalHost, port);
            // A refused one may be closed before it is seen connected.
            QTRY_VERIFY(socket->state() == QAbstractSocket::ConnectedState ||
                        socket->state() == QAbstractSocket::UnconnectedState);
            sockets.push_back(std::move(socket));
        };
        // Closing is seen only after a round trip through the server's thread. A fixed pause is
        // used because some of the steps expect that nothing more is closed, which cannot be
        // waited for.
        const auto settle = [&]() { QTest::qWait(300); };
        for (int i = 0; i < 4; ++i)
            open("127.0.0.1");
        settle();
        QCOMPARE(closed, 1); // the fourth from one address
        open("127.0.0.2");
        settle();
        QCOMPARE(closed, 1); // a fourth in all
        open("127.0.0.3");
        settle();
        // A fifth in all, from an address below its share: the address holding the most (the
        // first) gives up its oldest idle connection instead.
        QCOMPARE(closed, 2);
        QCOMPARE(sockets.back()->state(), QAbstractSocket::ConnectedState);
        // Of the first address's four, one was refused and one gave way.
        int left = 0;
        QTcpSocket *stillOpen = nullptr;
        for (int i = 0; i < 4; ++i) {
            if (sockets.at(std::size_t(i))->state() == QAbstractSocket::ConnectedState) {
                ++left;
                stillOpen = sockets.at(std::size_t(i)).get();
            }
        }
        QCOMPARE(left, 2);
        // Detached first, so that the abort is not counted: closed counts only what the server
        // closed.
        stillOpen->disconnect(this);
        stillOpen->abort();
        QTest::qWait(300);
        // Three connections are left, one from each address, so this one is the fourth and fits
        // without anyone giving way.
        open("127.0.0.3");
        settle();
        QCOMPARE(closed, 2); // room again once one went
    }

    // At the total bound, held by a few addresses, a new address is answered at once: the
    // address holding the most gives up one connection, whatever its connections do: kept alive
    // by heartbeats, trickling request heads, or trickling bodies that would take hours.
    void aNewAddressIsServedAtTheTotalBound_data()
    {
        // The addresses share 256 connections evenly. With 8 addresses each holds 32, exactly its
        // own bound; with 20 some hold 13 and the others 12; with 256 each holds one.
        QTest::addColumn<int>("addresses");
        QTest::addColumn<QByteArray>("held");
        // The declared length stays under the 1 MiB bound of a form, so the request is not refused
        // at its head and the server goes on waiting for the rest of the body.
        const QByteArray body = "POST /form HTTP/1.1\r\nContent-Length: 1000000\r\n\r\nx";
        const QByteArray head = "GET /install?name=";
        QTest::newRow("8 addresses idle") << 8 << QByteArray();
        // One connection each: the fair share is 1, and a new address is still served.
        QTest::newRow("256 addresses idle") << 256 << QByteArray();
        QTest::newRow("20 addresses idle") << 20 << QByteArray();
        QTest::newRow("8 addresses trickling bodies") << 8 << body;
        QTest::newRow("20 addresses trickling bodies") << 20 << body;
        QTest::newRow("20 addresses trickling heads") << 20 << head;
    }
    void aNewAddressIsServedAtTheTotalBound()
    {
        QFETCH(int, addresses);
        QFETCH(QByteArray, held);
        auto router = makeRouter(root());
        QVERIFY(router->listen(0));
        const quint16 port = router->serverPort();
        constexpr int kTotal = 256;
        int closed = 0;
        int answered = 0;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < kTotal; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            connect(socket.get(), &QTcpSocket::disconnected, this, [&closed]() { ++closed; });
            connect(socket.get(), &QTcpSocket::readyRead, this, [&answered, s = socket.get()]() {
                if (s->readAll().contains("HTTP/1.1 200"))
                    ++answered;
            });
            const int address = i % addresses;
            QVERIFY(socket->bind(
                QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + address / 200).arg(1 + address % 200))));
            socket->connectToHost(QHostAddress::LocalHost, port);
            // The heartbeat's reply comes once the server has read what follows it in the same
            // write too: the next request begun, never finished.
            socket->write(get("/heartbeat?type=1") + held);
            sockets.push_back(std::move(socket));
        }
        // All 256 must be answered with none closed, so the total bound is reached but not passed
        // when the newcomer arrives.
        QTRY_COMPARE_WITH_TIMEOUT(answered, kTotal, 30000);
        QCOMPARE(closed, 0);

        QElapsedTimer served;
        served.start();
        QTcpSocket newcomer;
        QVERIFY(newcomer.bind(QHostAddress(QStringLiteral("127.0.9.1"))));
        newcomer.connectToHost(QHostAddress::LocalHost, port);
        newcomer.write(get("/heartbeat?type=2"));
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += newcomer.readAll()).endsWith("body:"), 10000);
        // Served at all: without the fair share it would be closed at once. The time is reported
        // (the bound of 2 s is a figure, not a check of a loaded machine's scheduler).
        qInfo() << addresses << "addresses at the bound"
                << (held.isEmpty() ? "idle" : held.left(4).constData()) << ": a new address served in"
                << served.elapsed() << "ms";
        QVERIFY(reply.startsWith("HTTP/1.1 200 OK\r\n"));
        // One connection of the address holding the most gave way, and only one.
        QTRY_COMPARE_WITH_TIMEOUT(closed, 1, 10000);
        QTest::qWait(300);
        QCOMPARE(closed, 1);
        // The phone's next requests, each on a connection of its own once the one before has
        // closed, are served too (a try may come before the server has seen the last one close).
        newcomer.abort();
        // One request on a connection of its own. It ends with the full reply, when the server
        // closes the connection, or after 10 seconds, and is true only for a 200. The socket is
        // destroyed on return, which frees its place.
        const auto phoneRequest = [port]() {
            QTcpSocket phone;
            phone.bind(QHostAddress(QStringLiteral("127.0.9.1")));
            phone.connectToHost(QHostAddress::LocalHost, port);
            phone.write(get("/heartbeat?type=2"));
            QByteArray answer;
            if (!QTest::qWaitFor(
                    [&] {
                        return (answer += phone.readAll()).endsWith("body:") ||
                               phone.state() == QAbstractSocket::UnconnectedState;
                    },
                    10000))
                return false;
            return answer.startsWith("HTTP/1.1 200 OK\r\n");
        };
        int firstTries = 0;
        for (int i = 0; i < 20; ++i) {
            bool served = phoneRequest();
            firstTries += served;
            // Up to 20 more tries for each request, to bridge the moment in which the server still
            // counts the last connection. The first tries that worked are only reported, not
            // checked.
            for (int retry = 0; retry < 20 && !served; ++retry)
                served = phoneRequest();
            QVERIFY(served);
        }
        qInfo() << "the phone answered at the first try" << firstTries << "of 20";
        // The rest stay served.
        answered = 0;
        int open = 0;
        for (const auto &socket : sockets) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            ++open;
            socket->write(get("/heartbeat?type=3"));
        }
        // Of the 256 exactly one was given up, although 20 more requests came in since: each of
        // them took the place the one before had left.
        QCOMPARE(open, kTotal - 1);
        // Only idle connections can be asked again. Where an unfinished request is held, the bytes
        // just written become part of its head or body, so no reply can come.
        if (held.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(answered, open, 30000);
        // The handlers are detached because the sockets say they disconnected while they are
        // destroyed at the end of the function.
        for (const auto &socket : sockets)
            socket->disconnect(this);
    }

    // The phone in use (the peer whose commands drive the screen) is served while a laptop of a
    // hundred addresses holds every other connection: none of the phone's connections gives way,
    // and each of its heartbeats on a new connection is answered.
    void thePhoneInUseIsServedWhileAPeerHoldsEveryOtherConnection_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("after its first command") << QByteArray("/install?name=a");
        // A phone that has only beaten so far is the phone in use from its first beat.
        QTest::newRow("after its first heartbeat") << QByteArray("/heartbeat?type=active");
    }
    void thePhoneInUseIsServedWhileAPeerHoldsEveryOtherConnection()
    {
        QFETCH(QByteArray, first);
        auto router = makeRouter(root());
        QVERIFY(router->listen(0));
        const quint16 port = router->serverPort();
        const QHostAddress phoneAddress(QStringLiteral("127.0.0.1"));
        // The phone keeps two connections, and commands on one.
        std::vector<std::unique_ptr<QTcpSocket>> phone;
        // Both connections are answered before the others start, so the phone is known as the one
        // in use by the time the bound is reached.
        for (int i = 0; i < 2; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QVERIFY(socket->bind(phoneAddress));
            socket->connectToHost(QHostAddress::LocalHost, port);
            socket->write(get(i == 0 ? first : "/heartbeat?type=active"));
            QByteArray reply;
            QTRY_VERIFY((reply += socket->readAll()).endsWith("body:"));
            phone.push_back(std::move(socket));
        }
        // 300 connections are more than the 256 allowed in all, while 3 for each address stay far
        // below the bound of 32. Only the total puts pressure on the phone.
        constexpr int kAddresses = 100;
        constexpr int kEach = 3;
        int done = 0;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < kAddresses * kEach; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *s = socket.get();
            connect(s, &QTcpSocket::disconnected, this, [&done]() { ++done; });
            connect(s, &QTcpSocket::readyRead, this, [&done, s]() {
                if (s->readAll().contains("HTTP/1.1 200"))
                    ++done;
            });
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.2.%1").arg(1 + i % kAddresses))));
            socket->connectToHost(QHostAddress::LocalHost, port);
            socket->write(get("/heartbeat?type=1"));
            sockets.push_back(std::move(socket));
        }
        QTRY_COMPARE_WITH_TIMEOUT(done, kAddresses * kEach, 30000);
        int served = 0;
        // Each beat opens a new connection while the bound is reached, so one of the other peer's
        // has to give way if no place is free. The loop waits for the reply or for the close, so a
        // refusal is counted as unserved.
        for (int i = 0; i < 11; ++i) {
            QTcpSocket beat;
            QVERIFY(beat.bind(phoneAddress));
            beat.connectToHost(QHostAddress::LocalHost, port);
            beat.write(get("/heartbeat?type=active"));
            QByteArray answer;
            QTRY_VERIFY_WITH_TIMEOUT((answer += beat.readAll()).endsWith("body:") ||
                                         beat.state() == QAbstractSocket::UnconnectedState,
                                     10000);
            served += answer.startsWith("HTTP/1.1 200 OK\r\n");
        }
        qInfo() << "a peer of" << kAddresses << "addresses at the bound: the phone's heartbeats served" << served
                << "of 11";
        QCOMPARE(served, 11);
        // The phone's first two connections have been idle all the while and must still be open:
        // an idle connection of the phone is not the one to give up.
        for (const auto &socket : phone)
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        for (const auto &socket : sockets)
            socket->disconnect(this);
    }

    // The addresses of one IPv6 /64 are one peer: a laptop that makes 256 addresses of its
    // network holds the per-peer bound of connections, not the total, and a phone of another
    // network is served. It needs the two networks on the loopback interface (a network
    // namespace of the test's own: unshare -rn, then ip -6 addr add fd00::1/64 and fd01::1/64
    // ... dev lo), and is skipped without them.
    void oneIpv6NetworkIsOnePeer()
    {
        // Binding is the check: it works only if the address is on an interface. The probe is
        // closed before the router listens on the same address.
        QTcpServer probe;
        if (!probe.listen(QHostAddress(QStringLiteral("fd00::1")), 0) ||
            !QTcpSocket().bind(QHostAddress(QStringLiteral("fd01::1"))))
            QSKIP("fd00::/64 and fd01::1 are not on the loopback interface");
        probe.close();
        auto router = makeRouter(root());
        router->setListenAddress(QHostAddress(QStringLiteral("fd00::1")));
        QVERIFY(router->listen(0));
        const quint16 port = router->serverPort();
        int closed = 0;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 256; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            connect(socket.get(), &QTcpSocket::disconnected, this, [&closed]() { ++closed; });
            // The number is written in base 16, so the addresses run from fd00::2 to fd00::101,
            // all in one /64 and none of them the server's own.
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("fd00::%1").arg(i + 2, 0, 16))));
            socket->connectToHost(QHostAddress(QStringLiteral("fd00::1")), port);
            socket->write(get("/heartbeat?type=1"));
            sockets.push_back(std::move(socket));
        }
        const int bound = router->limits().maxConnectionsPerPeer;
        // All but one peer's share must be closed: with the default bound of 32 that is 224 of
        // 256. Counted by single address, each would hold just one connection and none would go
        // over the bound for one peer.
        QTRY_COMPARE_WITH_TIMEOUT(closed, 256 - bound, 30000);
        int answered = 0;
        for (int i = 0; i < 20; ++i) {
            QTcpSocket phone;
            QVERIFY(phone.bind(QHostAddress(QStringLiteral("fd01::1"))));
            phone.connectToHost(QHostAddress(QStringLiteral("fd00::1")), port);
            phone.write(get("/heartbeat?type=2"));
            QByteArray reply;
            QTRY_VERIFY_WITH_TIMEOUT((reply += phone.readAll()).endsWith("body:") ||
                                         phone.state() == QAbstractSocket::UnconnectedState,
                                     10000);
            answered += reply.startsWith("HTTP/1.1 200 OK\r\n");
        }
        qInfo() << "256 addresses of one /64:" << 256 - closed << "connections held; the phone answered"
                << answered << "of 20";
        QCOMPARE(answered, 20);
        for (const auto &socket : sockets)
            socket->disconnect(this);
    }

    // The phone in use is known by its own address, not its /64: a student's device of the
    // phone's own network holding every connection its network may hold leaves the phone served.
    // Needs fd00::/64 on the loopback interface (unshare -rn; ip -6 addr add fd00::1/64 dev lo;
    // ip -6 route add local fd00::/64 dev lo table local); skipped without it.
    void anIpv6PhoneInAStudentsNetworkIsServed()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress(QStringLiteral("fd00::1")), 0))
            QSKIP("fd00::/64 is not on the loopback interface");
        probe.close();
        auto router = makeRouter(root());
        router->setListenAddress(QHostAddress(QStringLiteral("fd00::1")));
        QVERIFY(router->listen(0));
        const quint16 port = router->serverPort();
        const QHostAddress server(QStringLiteral("fd00::1"));
        const QHostAddress phone(QStringLiteral("fd00::ff00"));
        // One heartbeat from the phone's address, true for a 200. It waits with a loop of its own
        // because the QTRY macros return nothing on failure and cannot be used in a function that
        // gives a bool.
        const auto beat = [&] {
            QTcpSocket socket;
            if (!socket.bind(phone))
                return false;
            socket.connectToHost(server, port);
            socket.write(get("/heartbeat?type=active"));
            QByteArray reply;
            QElapsedTimer waited;
            waited.start();
            while (!(reply += socket.readAll()).endsWith("body:") &&
                   socket.state() != QAbstractSocket::UnconnectedState && waited.elapsed() < 10000)
                socket.waitForReadyRead(100);
            return reply.startsWith("HTTP/1.1 200 OK\r\n");
        };
        // This first beat makes the address the phone in use before the student's connections
        // arrive.
        QVERIFY(beat());
        int closed = 0;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        // From fd00::2 to fd00::41, the same /64 as the phone's fd00::ff00. They are twice the
        // default bound of 32, so the network's share is surely used up.
        for (int i = 0; i < 64; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            connect(socket.get(), &QTcpSocket::disconnected, this, [&closed]() { ++closed; });
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("fd00::%1").arg(i + 2, 0, 16))));
            socket->connectToHost(server, port);
            socket->write(get("/heartbeat?type=1"));
            sockets.push_back(std::move(socket));
        }
        QTRY_COMPARE_WITH_TIMEOUT(closed, 64 - router->limits().maxConnectionsPerPeer, 30000);
        int answered = 0;
        for (int i = 0; i < 20; ++i)
            answered += beat();
        qInfo() << "a student of the phone's /64 holding its network's bound: the phone answered" << answered
                << "of 20";
        QCOMPARE(answered, 20);
        for (const auto &socket : sockets)
            socket->disconnect(this);
    }

    // Uploads are refused (507, logged, nothing stored) when the disk would be left under its
    // free-space floor; under the upload quota the oldest uploads make room, and one larger than
    // the quota is refused.
    void uploadsStayWithinTheDiskAndTheQuota()
    {
        // The folder behind "/files/ppt", the same one that uploadDir() names.
        const QString video = root() + QStringLiteral("/files/ppt");
        LogCapture log;
        const auto logged = [&log](const QString &text) {
            for (const QString &line : log.lines()) {
                if (line.contains(text))
                    return true;
            }
            return false;
        };
        // No disk has 2 to the power of 62 bytes free, so even a small upload would leave too
        // little. The floor is static and holds for all routers, so the default is put back right
        // after the one request.
        HttpRouter::setFreeSpaceFloorBytes(qint64(1) << 62);
        QByteArray reply =
            exchange(post("/files/ppt", partOf("big.pptx", fileBytes(4000, 1)) + closing(), kMultipart));
        HttpRouter::setFreeSpaceFloorBytes(HttpRouter::kDefaultFreeSpaceFloorBytes);
        QVERIFY2(reply.startsWith("HTTP/1.1 507"), reply.constData());
        QVERIFY(logged(QStringLiteral("/files/ppt/big.pptx refused (507)")));
        QVERIFY(uploadedFiles().isEmpty());

        // The shared router was built long before, so this quota is looked up while it runs,
        // unlike the bounds on connections, which a router takes when it is made.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/folder_quota_bytes"), 2500);
        // The phone in use pushes: it has the whole room.
        QVERIFY(exchange(get("/install?name=a")).startsWith("HTTP/1.1 200"));
        QStringList toldRemoved;
        QMutex toldLock;
        // The names may come from one of the router's threads, hence the lock. The handler refers
        // to variables of this function, so it is taken away again further down, before they end.
        mRouter->setUploadsRemovedHandler([&](const QStringList &names) {
            QMutexLocker lock(&toldLock);
            toldRemoved << names;
        });
        // Earlier tests' uploads go first.
        QVERIFY(QDir(root() + QStringLiteral("/Info")).removeRecursively());
        // The program's own files in the upload folders (the roster's lists, a teacher's
        // document), older than every upload: neither counted nor removed.
        const QString roster = root() + QStringLiteral("/Info/students/101.txt");
        const QString lesson = video + QStringLiteral("/lesson.pptx");
        QVERIFY(writeFile(roster, QByteArray(1000, 'o')));
        QVERIFY(writeFile(lesson, QByteArray(1000, 'l')));
        // Two uploads of 1000 bytes stay within 2500. The two files of the program, 1000 bytes
        // each, would take the sum past it if they were counted.
        for (const char *name : {"first.pptx", "second.pptx"}) {
            reply = exchange(post("/files/ppt", partOf(name, fileBytes(1000, 2)) + closing(), kMultipart));
            QVERIFY(reply.startsWith("HTTP/1.1 200"));
        }
        // An upload that the program has since written over is the program's file now.
        QVERIFY(writeFile(video + QStringLiteral("/second.pptx.new"), QByteArray(1000, 's')));
        // Written beside and renamed over, so a different file now stands under the name that was
        // uploaded. It no longer counts as an upload, and it survives although it is older than
        // third.pptx.
        QVERIFY(QFile::remove(video + QStringLiteral("/second.pptx")));
        QVERIFY(QFile::rename(video + QStringLiteral("/second.pptx.new"),
                              video + QStringLiteral("/second.pptx")));
        QVERIFY(toldRemoved.isEmpty());
        reply =
            exchange(post("/files/ppt", partOf("third.pptx", fileBytes(1000, 2)) + closing(), kMultipart));
        QVERIFY(reply.startsWith("HTTP/1.1 200"));
        reply =
            exchange(post("/files/ppt", partOf("fourth.pptx", fileBytes(1000, 2)) + closing(), kMultipart));
        QVERIFY(reply.startsWith("HTTP/1.1 200"));
        // first + third + fourth would pass 2500: the oldest upload went, nothing else.
        QCOMPARE(uploadedFiles(), QStringList({QStringLiteral("fourth.pptx"), QStringLiteral("lesson.pptx"),
                                               QStringLiteral("second.pptx"), QStringLiteral("third.pptx")}));
        QCOMPARE(readFile(roster), QByteArray(1000, 'o'));
        QCOMPARE(readFile(lesson), QByteArray(1000, 'l'));
        QVERIFY(logged(QStringLiteral("/files/ppt/first.pptx (1000 bytes)")));
        {
            QMutexLocker lock(&toldLock);
            QCOMPARE(toldRemoved, QStringList{QStringLiteral("first.pptx")});
        }
        // The ledger holds across a restart of the server: a new router on the same folder
        // counts the uploads of the earlier one.
        {
            // The ledger has third and fourth, 2000 bytes. The fifth makes 3000, so the oldest,
            // third, has to go and fourth may stay. Had the new router started from nothing, third
            // would still be there.
            auto again = makeRouter(root());
            QVERIFY(again->listen(0));
            QVERIFY(RawHttpClient::exchange(again->serverPort(), get("/install?name=a")).startsWith("HTTP/1.1 200"));
            QCOMPARE(RawHttpClient::exchange(
                         again->serverPort(),
                         post("/files/ppt", partOf("fifth.pptx", fileBytes(1000, 2)) + closing(), kMultipart))
                         .left(12),
                     QByteArray("HTTP/1.1 200"));
            QVERIFY(!QFile::exists(video + QStringLiteral("/third.pptx")));
            QVERIFY(QFile::exists(video + QStringLiteral("/fourth.pptx")));
        }
        mRouter->setUploadsRemovedHandler(nullptr);

        // 3000 bytes can never fit into 2500, however much is removed. It is refused before
        // anything is given up for it, and the four files are still there afterwards.
        reply = exchange(post("/files/ppt", partOf("huge.pptx", fileBytes(3000, 3)) + closing(), kMultipart));
        QVERIFY2(reply.startsWith("HTTP/1.1 507"), reply.constData());
        QVERIFY(logged(QStringLiteral("over the upload quota of 2500")));
        QCOMPARE(uploadedFiles(),
                 QStringList({QStringLiteral("fifth.pptx"), QStringLiteral("fourth.pptx"),
                              QStringLiteral("lesson.pptx"), QStringLiteral("second.pptx")}));
        QFile::remove(mEnv->appFile(QStringLiteral("server.ini")));
        for (const QString &name : uploadedFiles())
            QFile::remove(video + QLatin1Char('/') + name);
    }

    // No peer other than the phone in use holds more than its share (a quarter) of the room, and
    // makes room with its own oldest files only; the phone in use can always push: the oldest
    // files of the other peers give way first. Peers of four addresses fill the room, then the
    // phone pushes ten files.
    void aPeerKeepsItsShareAndThePhoneInUseCanAlwaysPush()
    {
        const QString folder = root() + QStringLiteral("/files/ppt");
        QVERIFY(QDir(root() + QStringLiteral("/files")).removeRecursively());
        // The ledger is a file in the data directory. It is removed together with the files so
        // that uploads of earlier tests play no part in the sums below.
        QFile::remove(root() + QLatin1Char('/') + QLatin1String(UploadLedger::kFileName));
        // A quarter of 4000 is 1000, the share of each peer that is not the phone in use.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/folder_quota_bytes"), 4000);
        const auto restore = qScopeGuard([this] {
            QFile::remove(mEnv->appFile(QStringLiteral("server.ini")));
            QDir(root() + QStringLiteral("/files")).removeRecursively();
        });
        const QHostAddress phone(QStringLiteral("127.0.0.1"));
        const auto peer = [](int n) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(n)); };
        // Uploads from a chosen source address and keeps the first 12 characters of the reply,
        // which is just "HTTP/1.1 200" with the reason left out.
        const auto upload = [this](const QHostAddress &from, const QByteArray &name, int size, int seed) {
            return RawHttpClient::exchange(
                       mRouter->serverPort(),
                       post("/files/ppt", partOf(name, fileBytes(size, seed)) + closing(), kMultipart), from)
                .left(12);
        };
        const auto files = [&folder] { return QDir(folder).entryList(QDir::Files, QDir::Name); };
        QVERIFY(RawHttpClient::exchange(mPort, get("/install?name=a"), phone).startsWith("HTTP/1.1 200"));

        // One peer: its own oldest go to keep it within its share of 1000; a file larger than
        // the share is refused.
        QCOMPARE(upload(peer(2), "s1.mp4", 600, 1), QByteArray("HTTP/1.1 200"));
        QCOMPARE(upload(peer(2), "s2.mp4", 600, 1), QByteArray("HTTP/1.1 200"));
        QCOMPARE(files(), QStringList{QStringLiteral("s2.mp4")});
        QCOMPARE(upload(peer(2), "s3.mp4", 1200, 1), QByteArray("HTTP/1.1 507"));
        // Peers of four addresses fill the room.
        QCOMPARE(upload(peer(2), "s4.mp4", 400, 1), QByteArray("HTTP/1.1 200"));
        // Three more peers with two files of 500 each reach their share. Together with the first
        // peer's 1000 bytes that is 4000, the whole quota, in 8 files.
        for (int n = 3; n <= 5; ++n) {
            for (const char *name : {"a.mp4", "b.mp4"})
                QCOMPARE(upload(peer(n), QByteArray::number(n) + name, 500, n), QByteArray("HTTP/1.1 200"));
        }
        QCOMPARE(files().size(), 8);

        int stored = 0;
        for (int i = 0; i < 10; ++i) {
            const QByteArray name = "lesson" + QByteArray::number(i) + ".mp4";
            stored += upload(phone, name, 700, 9) == "HTTP/1.1 200";
            // Read back after each push: a 200 must mean that the new file is there and complete,
            // not that it was itself removed to make room.
            QCOMPARE(readFile(folder + QLatin1Char('/') + QString::fromLatin1(name)), fileBytes(700, 9));
        }
        qInfo() << "the phone's pushes under a room filled by four peers: stored" << stored << "of 10";
        QCOMPARE(stored, 10);
        // The phone's newest are all there; the peers' files went first.
        const QStringList phoneFiles = files().filter(QStringLiteral("lesson"));
        // Five files of 700 bytes make 3500; a sixth would make 4200, past 4000. Once the other
        // peers' files are used up, the phone's own oldest give way.
        QCOMPARE(phoneFiles.size(), 5);
        QVERIFY(phoneFiles.contains(QStringLiteral("lesson9.mp4")));
        // A peer cannot take the phone's room back: it has nothing of its own to free.
        QCOMPARE(upload(peer(3), "again.mp4", 800, 3), QByteArray("HTTP/1.1 507"));
        QCOMPARE(files().filter(QStringLiteral("lesson")), phoneFiles);
    }

    // A peer never replaces a file another stored: a same-name upload of another peer is kept
    // beside it under a name of its own, and the phone in use keeps its name (what another
    // stored there first moves beside it). The phone that moved to another address still owns
    // what it pushed, and replaces it.
    void aSameNameUploadOfAnotherPeerIsKeptBeside()
    {
        const QString folder = root() + QStringLiteral("/files/ppt");
        QVERIFY(QDir(root() + QStringLiteral("/files")).removeRecursively());
        QFile::remove(root() + QLatin1Char('/') + QLatin1String(UploadLedger::kFileName));
        const auto restore = qScopeGuard([this] { QDir(root() + QStringLiteral("/files")).removeRecursively(); });
        const QHostAddress phone(QStringLiteral("127.0.0.1"));
        const QHostAddress student(QStringLiteral("127.0.0.2"));
        const auto upload = [this](const QHostAddress &from, const QByteArray &name, const QByteArray &bytes) {
            return RawHttpClient::exchange(mRouter->serverPort(),
                                           post("/files/ppt", partOf(name, bytes) + closing(), kMultipart), from)
                .left(12);
        };
        const auto ownerOf = [this](const QString &path) {
            for (const UploadLedger::Entry &file : UploadLedger(root()).current()) {
                if (file.path == QFileInfo(path).absoluteFilePath())
                    return file.owner;
            }
            return QStringLiteral("<none>");
        };
        const QString lesson = folder + QStringLiteral("/lesson.pdf");
        QVERIFY(RawHttpClient::exchange(mPort, get("/install?name=a"), phone).startsWith("HTTP/1.1 200"));

        QCOMPARE(upload(phone, "lesson.pdf", "teacher's"), QByteArray("HTTP/1.1 200"));
        QCOMPARE(upload(student, "lesson.pdf", "student's"), QByteArray("HTTP/1.1 200"));
        QCOMPARE(readFile(lesson), QByteArray("teacher's"));
        // The phone's files are entered under a fixed owner and not under its address, other
        // peers' under theirs. That is what lets the phone keep its files when its address
        // changes.
        QCOMPARE(ownerOf(lesson), QString(HttpRouter::kPhoneOwner));
        QCOMPARE(readFile(folder + QStringLiteral("/lesson (2).pdf")), QByteArray("student's"));
        QCOMPARE(ownerOf(folder + QStringLiteral("/lesson (2).pdf")), QStringLiteral("127.0.0.2"));

        // First the student's, then the phone's: the name is the phone's, the student's kept.
        QCOMPARE(upload(student, "notes.pdf", "student's"), QByteArray("HTTP/1.1 200"));
        // The other way round: the student's file already has the name and is moved to "notes
        // (2).pdf", still owned by the student, so the phone's upload can have the plain name.
        QCOMPARE(upload(phone, "notes.pdf", "teacher's"), QByteArray("HTTP/1.1 200"));
        QCOMPARE(readFile(folder + QStringLiteral("/notes.pdf")), QByteArray("teacher's"));
        QCOMPARE(readFile(folder + QStringLiteral("/notes (2).pdf")), QByteArray("student's"));
        QCOMPARE(ownerOf(folder + QStringLiteral("/notes (2).pdf")), QStringLiteral("127.0.0.2"));

        // A file of the program's own is no peer's to replace.
        QVERIFY(writeFile(folder + QStringLiteral("/own.pdf"), "program's"));
        // The program's file is in no upload's name, so the student's copy goes beside it and the
        // reply is still 200.
        QCOMPARE(upload(student, "own.pdf", "student's"), QByteArray("HTTP/1.1 200"));
        QCOMPARE(readFile(folder + QStringLiteral("/own.pdf")), QByteArray("program's"));
        QCOMPARE(readFile(folder + QStringLiteral("/own (2).pdf")), QByteArray("student's"));

        // The phone at a new address, known by its first command there, replaces its own file.
        const QHostAddress moved(QStringLiteral("127.0.0.3"));
        QVERIFY(RawHttpClient::exchange(mPort, get("/install?name=a"), moved).startsWith("HTTP/1.1 200"));
        // No "(2)" this time: the owner is the same phone, so its file is replaced. The list below
        // shows that no second copy was made.
        QCOMPARE(upload(moved, "lesson.pdf", "teacher's, new"), QByteArray("HTTP/1.1 200"));
        QCOMPARE(readFile(lesson), QByteArray("teacher's, new"));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 QStringList({QStringLiteral("lesson (2).pdf"), QStringLiteral("lesson.pdf"),
                              QStringLiteral("notes (2).pdf"), QStringLiteral("notes.pdf"),
                              QStringLiteral("own (2).pdf"), QStringLiteral("own.pdf")}));
        // The phone's old address is a peer like any other now.
        QCOMPARE(upload(phone, "lesson.pdf", "old address"), QByteArray("HTTP/1.1 200"));
        QCOMPARE(readFile(lesson), QByteArray("teacher's, new"));
    }

    // A body past the memory bound goes to a spool file, which goes as soon as its connection
    // ends, not when the upload would have.
    void aSpoolFileGoesWithItsConnection()
    {
        QTemporaryDir spool;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // The server runs in this process, so it picks up the variable when it next makes a
        // temporary file. An own folder keeps other programs' files out of the count.
        qputenv("TMPDIR", spool.path().toUtf8());
        // The spool file may have no name in its folder: it is counted by the descriptors open on
        // it (the server runs in this process).
        const auto spooled = [&spool]() {
            // Adds the open descriptors that lead into the folder and the files that have a name
            // there, so a spool file without a name is found too. The link of a deleted file still
            // begins with its old folder.
            int count = 0;
            for (const QFileInfo &fd :
                 QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
                count += fd.symLinkTarget().startsWith(spool.path());
            return count + QDir(spool.path()).entryList(QDir::Files | QDir::Hidden).size();
        };
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, mPort);
        QVERIFY(client.waitForConnected(10000));
        // Ten million bytes are announced but only about 200 KiB sent: enough to go to a spool
        // file, and the request stays unfinished until the connection is dropped.
        client.write("POST /files/ppt HTTP/1.1\r\nContent-Type: " + kMultipart +
                     "\r\nContent-Length: 10000000\r\n\r\n" + partOf("slow.pptx", fileBytes(200 * 1024, 4)));
        QTRY_COMPARE_WITH_TIMEOUT(spooled(), 1, 10000);
        client.abort();
        QTRY_COMPARE_WITH_TIMEOUT(spooled(), 0, 5000);
        qputenv("TMPDIR", oldTemp);
        // qgetenv gives an empty array for a variable that was not set, so in that case it is
        // removed again instead of being left behind empty.
        if (oldTemp.isEmpty())
            qunsetenv("TMPDIR");
    }

    // A slow upload goes on as long as its bytes move, past the head deadline.
    void aSlowBodyOutlivesTheHeadDeadline()
    {
        auto router = makeRouter(root());
        router->setHeadDeadline(600);
        router->setIdleTimeout(2000);
        QVERIFY(router->listen(0));
        RawHttpClient client;
        QVERIFY(client.connectTo(router->serverPort()));
        // 15 bytes at 150 ms each take 2250 ms, longer than the head deadline of 600 ms and also
        // than the idle timeout of 2000 ms. It succeeds only if each byte starts the idle time
        // anew and the deadline ends with the head.
        const QByteArray body = "type=" + QByteArray(10, 's');
        client.send("POST /form HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        for (char byte : body) {
            QTest::qWait(150);
            client.send(QByteArray(1, byte));
        }
        QCOMPARE(client.readReply(), expectedTextReply(200, "url:/form\nbody:" + body));
    }

    // The counterpart of the password rows: a form without a password does appear in the log, so
    // the missing body line there is due to the password and not to logging being off.
    void otherBodiesAreLogged()
    {
        LogCapture log;
        exchange(post("/form", "type=manual", "application/x-www-form-urlencoded"));
        QVERIFY(log.contains(QStringLiteral("body: type=manual")));
        QVERIFY(log.contains(QStringLiteral("contentType: application/x-www-form-urlencoded")));
    }

    // Methods the phone does not use are answered at once: a browser's OPTIONS before its request
    // is allowed (204, with the head every reply carries), PUT and HEAD are not (405).
    void otherMethodsAreAnsweredAtOnce_data()
    {
        // OPTIONS and HEAD name paths that a GET would serve and PUT one that takes a POST, so it
        // is the method that decides here and not an unknown path.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("OPTIONS") << QByteArray("OPTIONS /heartbeat HTTP/1.1\r\nOrigin: x\r\n\r\n")
                                 << QByteArray("HTTP/1.1 204 No Content\r\n");
        QTest::newRow("PUT") << QByteArray("PUT /form HTTP/1.1\r\nContent-Length: 1\r\n\r\nx")
                             << QByteArray("HTTP/1.1 405 Method Not Allowed\r\n");
        QTest::newRow("HEAD") << QByteArray("HEAD /paper/1.html HTTP/1.1\r\n\r\n")
                              << QByteArray("HTTP/1.1 405 Method Not Allowed\r\n");
    }
    // The client keeps its connection and waits at most 5 seconds. Only the start of the reply is
    // compared, apart from the header that a browser needs to find in the 204 before it sends its
    // real request.
    void otherMethodsAreAnsweredAtOnce()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        client.send(request);
        const QByteArray reply = client.readReply(5000);
        QVERIFY2(reply.startsWith(status), reply.constData());
        if (status.contains("204"))
            QVERIFY(reply.contains("\r\nAccess-Control-Allow-Origin: *\r\n"));
        QVERIFY(calls().isEmpty());
    }

    void portSearchTakesTheFirstFreePort()
    {
        QList<QTcpServer *> held = holdPorts(3);
        QVERIFY(held.size() == 3);
        const quint16 first = held.first()->serverPort();
        // Frees the last of the three ports and leaves the first two taken, so the search has to
        // fail twice before it succeeds on first + 2.
        delete held.takeLast();
        auto router = makeRouter(root());
        QList<int> announced;
        LogCapture log;
        QCOMPARE(
            router->listenOnFirstFreePort(first, quint16(first + 2), [&](int port) { announced << port; }),
            quint16(first + 2));
        qDeleteAll(held);
        // The callback is told each port that is tried, the failed ones included, in rising order.
        // The return value alone says which one was taken.
        QCOMPARE(announced, (QList<int>{first, first + 1, first + 2}));
        QCOMPARE(router->serverPort(), quint16(first + 2));
        // Three lines for each attempt, in this order: the try, the result of listening and the
        // summary with the port. The two failures come first, then the success.
        const QStringList expected{
            QStringLiteral("try to bind server: %1").arg(first),
            QStringLiteral("HTTP server listen: false"),
            QStringLiteral("bind port: %1 ret: false").arg(first),
            QStringLiteral("try to bind server: %1").arg(first + 1),
            QStringLiteral("HTTP server listen: false"),
            QStringLiteral("bind port: %1 ret: false").arg(first + 1),
            QStringLiteral("try to bind server: %1").arg(first + 2),
            QStringLiteral("HTTP server listen: true"),
            QStringLiteral("bind port: %1 ret: true").arg(first + 2),
        };
        QStringList got = log.lines();
        // Lines that begin with "HTTP listen on" are taken out before the comparison, so their
        // wording is not fixed by this test.
        got.erase(std::remove_if(
                      got.begin(), got.end(),
                      [](const QString &line) { return line.startsWith(QLatin1String("HTTP listen on")); }),
                  got.end());
        QCOMPARE(got, expected);
        QCOMPARE(RawHttpClient::exchange(first + 2, get("/heartbeat")),
                 expectedTextReply(200, "url:/heartbeat\nbody:"));
    }

    // With the whole range taken the search ends after its last port, inclusive, and returns 0.
    // The router then reports port 0 as well, so callers can tell that nothing is listening.
    void portSearchWithEveryPortTaken()
    {
        const QList<QTcpServer *> held = holdPorts(3);
        QVERIFY(held.size() == 3);
        const quint16 first = held.first()->serverPort();
        auto router = makeRouter(root());
        QList<int> announced;
        QCOMPARE(
            router->listenOnFirstFreePort(first, quint16(first + 2), [&](int port) { announced << port; }),
            quint16(0));
        QCOMPARE(announced.last(), first + 2);
        QCOMPARE(announced.size(), 3);
        QCOMPARE(router->serverPort(), quint16(0));
        qDeleteAll(held);
    }

    void bodyBoundComesFromTheSettings()
    {
        QCOMPARE(mRouter->maxBodyBytes(), qint64(1) << 30);
        // The first router is built while the bound is 64 and keeps it, although the file is
        // changed right after. The second is built with a word in place of the number and must
        // fall back to the default of 1 GiB, with one line in the log.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/max_body_bytes"), 64);
        auto router = makeRouter(root());
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/max_body_bytes"),
                        QStringLiteral("lots"));
        LogCapture log;
        auto fallback = makeRouter(root());
        QFile::remove(mEnv->appFile(QStringLiteral("server.ini")));
        QCOMPARE(router->maxBodyBytes(), qint64(64));
        QCOMPARE(fallback->maxBodyBytes(), qint64(1) << 30);
        QCOMPARE(log.count(QStringLiteral("server.ini phone/max_body_bytes is no byte count")), 1);

        QVERIFY(router->listen(0));
        RawHttpClient big;
        QVERIFY(big.connectTo(router->serverPort()));
        // One byte over the bound of 64 is answered 413 and the connection closed; the request at
        // the end, with exactly 64, is taken. The letters hold no "=", so they make no field, but
        // the route is still found and the body echoed.
        big.send(post("/form", QByteArray(65, 'a'), ""));
        QVERIFY(big.waitForClosed());
        QVERIFY2(big.unread().startsWith("HTTP/1.1 413 "), big.unread().constData());
        QVERIFY(log.waitFor(QStringLiteral("HTTP request from 127.0.0.1:")));
        QCOMPARE(RawHttpClient::exchange(router->serverPort(), post("/form", QByteArray(64, 'a'), "")),
                 expectedTextReply(200, "url:/form\nbody:" + QByteArray(64, 'a')));
    }
};

// Starts the tests with a QCoreApplication, so they run without a display; the event loop it gives
// is what the sockets and timers here need.
QTEST_GUILESS_MAIN(TestHttpRouter)
#include "tst_httprouter.moc"
