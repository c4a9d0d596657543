// HTTP answers as they come off a connection: whole, cut off at every framing, malformed, and
// each one fed at once and a byte at a time.
#include "foundation/httpresponseparser.h"

#include <QtTest>

// Feeds byte strings to HttpResponseParser and checks completeness, status, body and refusal.
// answers_data() lays out the rows, and answers() runs each one on two fresh parsers, with a
// single feed and with one byte per feed, so a row passes only if the result does not depend on
// where reads split. Each run goes feed(), isComplete(), close(), in that order, since close() is
// what separates a body ended by the connection from one cut short. boundsOfTheHead() covers the
// size limits of the head and the access to its fields.
class TestHttpResponseParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void boundsOfTheHead();
};

void TestHttpResponseParser::answers_data()
{
    QTest::addColumn<QByteArray>("wire");
    // Given to the parser's constructor: true for the answer to a HEAD request, which may announce
    // a length yet carries no body.
    QTest::addColumn<bool>("head");
    // "complete": whole before the end; "whole at close": the end of the connection completes
    // it; "cut": the end comes too early; "malformed".
    QTest::addColumn<QString>("outcome");
    // Not compared in malformed rows, where answers() wants a non-empty error string instead.
    QTest::addColumn<int>("status");
    // Compared in every row: bytes delivered before a fault or an early end stay delivered.
    QTest::addColumn<QByteArray>("body");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    QTest::newRow("length") << ok + "Content-Length: 5\r\n\r\nhello" << false << "complete" << 200
                            << QByteArray("hello");
    // The surplus must neither reach the body nor make feed() fail, even when it arrives in later
    // feeds of its own.
    QTest::newRow("length, bytes after the answer ignored")
        << ok + "Content-Length: 2\r\n\r\nhiHTTP/1.1" << false << "complete" << 200 << QByteArray("hi");
    QTest::newRow("length, body short")
        << ok + "Content-Length: 9\r\n\r\nhello" << false << "cut" << 200 << QByteArray("hello");
    QTest::newRow("length zero") << ok + "Content-Length: 0\r\n\r\n"
                                 << false << "complete" << 200 << QByteArray();
    // Size 5 gives "hello", size 1 gives "!" with its extension skipped, and size 0 followed by an
    // empty line ends the body.
    QTest::newRow("chunked")
        << ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n1;ext=1\r\n!\r\n0\r\n\r\n"
        << false << "complete" << 200 << QByteArray("hello!");
    // Sizes are hexadecimal, so A announces ten bytes. The coding's name matches in either case as
    // the last of a list, and the X-Sum line stays out of the body.
    QTest::newRow("chunked with trailer")
        << ok + "Transfer-Encoding: gzip, Chunked\r\n\r\nA\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n"
        << false << "complete" << 200 << QByteArray("0123456789");
    // Going by the 99 would put the chunk framing into the body and end as a cut answer.
    QTest::newRow("chunked overrides a length")
        << ok + "Content-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n"
        << false << "complete" << 200 << QByteArray("hi");
    QTest::newRow("chunked, closing chunk missing") << ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"
                                                    << false << "cut" << 200 << QByteArray("hello");
    QTest::newRow("chunked, cut inside a chunk") << ok + "Transfer-Encoding: chunked\r\n\r\n9\r\nhello"
                                                 << false << "cut" << 200 << QByteArray("hello");
    // After the zero chunk the empty line that closes the trailer is still due, so the answer is
    // cut although its body is whole.
    QTest::newRow("chunked, cut in the trailer") << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n"
                                                 << false << "cut" << 200 << QByteArray("hi");
    // With neither a length nor chunks, isComplete() stays false after the last byte and only
    // close() can accept the answer.
    QTest::newRow("until the close") << ok + "\r\nall of it" << false << "whole at close" << 200
                                     << QByteArray("all of it");
    QTest::newRow("other coding runs until the close")
        << ok + "Transfer-Encoding: gzip\r\n\r\nzzz" << false << "whole at close" << 200 << QByteArray("zzz");
    // A 204 has no body whatever its length says; waiting for the five bytes would turn this into
    // a cut answer.
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n") << false
                                << "complete" << 204 << QByteArray();
    QTest::newRow("not modified") << QByteArray("HTTP/1.1 304 Not Modified\r\n\r\n") << false << "complete"
                                  << 304 << QByteArray();
    QTest::newRow("answer to HEAD") << ok + "Content-Length: 5\r\n\r\n"
                                    << true << "complete" << 200 << QByteArray();
    // The 100 head is dropped together with its status, and parsing starts again at the 201.
    QTest::newRow("interim answer first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok")
        << false << "complete" << 201 << QByteArray("ok");
    QTest::newRow("error status keeps its body")
        << QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 11\r\n\r\n{\"code\":0}\n")
        << false << "complete" << 500 << QByteArray("{\"code\":0}\n");
    QTest::newRow("bare line feeds") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nok") << false
                                     << "complete" << 200 << QByteArray("ok");
    QTest::newRow("no reason phrase") << QByteArray("HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n") << false
                                      << "complete" << 404 << QByteArray();
    // The status is known once its own line has ended, before the rest of the head.
    QTest::newRow("cut in the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-") << false << "cut" << 200
                                     << QByteArray();
    // Fed at once, this is a feed of zero bytes, which must succeed; byte by byte, feed() is not
    // called at all.
    QTest::newRow("nothing at all") << QByteArray() << false << "cut" << 0 << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << false << "malformed" << 0
                              << QByteArray();
    QTest::newRow("bad status") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << "malformed" << 0
                                << QByteArray();
    // Three digits, yet no status a server answers with.
    QTest::newRow("status below 100") << QByteArray("HTTP/1.1 061 OK\r\nContent-Length: 0\r\n\r\n") << false
                                      << "malformed" << 0 << QByteArray();
    QTest::newRow("status past 599") << QByteArray("HTTP/1.1 999 OK\r\nContent-Length: 0\r\n\r\n") << false
                                     << "malformed" << 0 << QByteArray();
    QTest::newRow("bad chunk size") << ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n"
                                    << false << "malformed" << 200 << QByteArray();
    // An X stands where the chunk's line end must be. The two bytes before it were already handed
    // out.
    QTest::newRow("no line end after a chunk") << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nhiX\r\n"
                                               << false << "malformed" << 200 << QByteArray("hi");
    QTest::newRow("bad length") << ok + "Content-Length: -1\r\n\r\n"
                                << false << "malformed" << 200 << QByteArray();
    // Neither length is picked: the answer fails before any of "abc" is delivered.
    QTest::newRow("lengths disagree") << ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc" << false
                                      << "malformed" << 200 << QByteArray();
    QTest::newRow("header without a colon") << ok + "Broken\r\n\r\n"
                                            << false << "malformed" << 200 << QByteArray();
}

void TestHttpResponseParser::answers()
{
    QFETCH(QByteArray, wire);
    QFETCH(bool, head);
    QFETCH(QString, outcome);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    for (const bool byteByByte : {false, true}) {
        HttpResponseParser parser(head);
        QByteArray received;
        bool wellFormed = true;
        if (byteByByte) {
            // Stops at the first refused byte, so that a later feed cannot overwrite the refusal.
            for (int i = 0; i < wire.size() && wellFormed; ++i)
                wellFormed = parser.feed(wire.mid(i, 1), &received);
        } else {
            wellFormed = parser.feed(wire, &received);
        }
        const QByteArray how = byteByByte ? "byte by byte" : "at once";
        QVERIFY2(wellFormed == (outcome != QLatin1String("malformed")), how);
        // Has to be asked before close(), or rows that need the end of the connection would not be
        // told from complete ones.
        QVERIFY2(parser.isComplete() == (outcome == QLatin1String("complete")), how);
        // Also called after a refusal, where it must return false.
        const bool whole = parser.close();
        QVERIFY2(whole ==
                     (outcome == QLatin1String("complete") || outcome == QLatin1String("whole at close")),
                 how);
        QCOMPARE(received, body);
        if (outcome != QLatin1String("malformed"))
            QCOMPARE(parser.status(), status);
        else
            QVERIFY(!parser.errorString().isEmpty());
    }
}

void TestHttpResponseParser::boundsOfTheHead()
{
    // The second line is three bytes over the limit and has no line end, so the bound must hold
    // for a line still being collected.
    HttpResponseParser longLine;
    QByteArray ignored;
    QVERIFY(!longLine.feed("HTTP/1.1 200 OK\r\nX: " + QByteArray(HttpResponseParser::kMaxLineBytes, 'a'),
                           &ignored));
    QVERIFY(longLine.hasFailed());

    HttpResponseParser manyLines;
    // Each filler line adds 1012 bytes until the head is just past the limit. The empty line never
    // comes, so the refusal cannot wait for the end of the head.
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    while (head.size() <= HttpResponseParser::kMaxHeaderBytes)
        head += "X-Filler: " + QByteArray(1000, 'b') + "\r\n";
    QVERIFY(!manyLines.feed(head, &ignored));

    // Fields come back in their order, values trimmed.
    HttpResponseParser fields;
    QVERIFY(fields.feed(
        "HTTP/1.1 302 Found\r\nLocation:  /next \r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n", &ignored));
    QCOMPARE(fields.reasonPhrase(), QByteArray("Found"));
    // The two Set-Cookie fields stay separate entries instead of being merged, which makes three.
    QCOMPARE(fields.headers().size(), 3);
    QCOMPARE(fields.headers().at(0), qMakePair(QByteArray("Location"), QByteArray("/next")));
    QCOMPARE(fields.headers().at(2).second, QByteArray("b=2"));
}

QTEST_GUILESS_MAIN(TestHttpResponseParser)
#include "tst_httpresponseparser.moc"
