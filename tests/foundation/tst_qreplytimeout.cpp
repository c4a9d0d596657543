#include "foundation/qreplytimeout.h"
#include "httptestserver.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class TestQReplyTimeout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guard_data()
    {
        QTest::addColumn<int>("delayMs");    // -1: the server never answers
        QTest::addColumn<int>("stallAfter"); // -1: the whole body
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QByteArray>("body");
        // Where something comes in time, the limit leaves a loaded machine room to deliver it.
        QTest::newRow("in time") << 0 << -1 << 5000 << false << QByteArray("{\"code\":0}");
        QTest::newRow("never answered") << -1 << -1 << 150 << true << QByteArray();
        QTest::newRow("answered too late") << 800 << -1 << 150 << true << QByteArray();
        QTest::newRow("stalls in the body") << 0 << 4 << 1000 << true << QByteArray("{\"co");
    }
    void guard()
    {
        QFETCH(int, delayMs);
        QFETCH(int, stallAfter);
        QFETCH(int, timeoutMs);
        QFETCH(bool, timedOut);
        QFETCH(QByteArray, body);

        HttpTestServer server;
        QVERIFY(server.listen());
        HttpTestServer::Response response;
        response.body = "{\"code\":0}";
        response.delayMs = delayMs;
        response.stallAfterBytes = stallAfter;
        server.route("GET", "/api", response);

        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(server.url("/api")));
        auto *guard = new QReplyTimeout(reply, std::chrono::milliseconds(timeoutMs));
        QCOMPARE(guard->parent(), reply);
        QSignalSpy finished(guard, &QReplyTimeout::finished);
        QSignalSpy errors(guard, qOverload<QNetworkReply::NetworkError>(&QReplyTimeout::error));
        QByteArray received;
        connect(guard, &QReplyTimeout::readyRead, this, [&] { received += guard->readAll(); });

        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(guard->isTimeout(), timedOut);
        QCOMPARE(received, body);
        if (timedOut) {
            QCOMPARE(guard->error(), QNetworkReply::OperationCanceledError);
            QCOMPARE(errors.size(), 1);
        } else {
            QCOMPARE(guard->error(), QNetworkReply::NoError);
            QCOMPARE(guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        }
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
        delete reply;
    }

    // With a body bound the guard takes the body in as it comes: within the bound it is all
    // there at finished(); past it (announced or counted) the reply is aborted. Qt's own reply
    // is used here, which at times ends a body short of its Content-Length without an error:
    // the guard tells it all the same.
    void bodyBound_data()
    {
        QTest::addColumn<qint64>("padBytes");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("cutShort");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<bool>("incomplete");
        QTest::newRow("within the bound") << qint64(60 * 1024) << false << false << false << false;
        QTest::newRow("within the bound, chunked") << qint64(60 * 1024) << true << false << false << false;
        QTest::newRow("short of its length") << qint64(1000) << false << true << false << true;
        QTest::newRow("announced past the bound")
            << qint64(8 * 1024 * 1024) << false << false << true << false;
        QTest::newRow("counted past the bound") << qint64(8 * 1024 * 1024) << true << false << true << false;
    }
    void bodyBound()
    {
        QFETCH(qint64, padBytes);
        QFETCH(bool, chunked);
        QFETCH(bool, cutShort);
        QFETCH(bool, tooLarge);
        QFETCH(bool, incomplete);
        HttpTestServer server;
        QVERIFY(server.listen());
        HttpTestServer::Response response;
        response.body = "[";
        response.padBytes = padBytes;
        response.padByte = '1';
        response.padTail = "]";
        response.chunked = chunked;
        response.cutShort = cutShort;
        server.route("GET", "/big", response);

        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(server.url("/big")));
        auto *guard = new QReplyTimeout(reply, std::chrono::milliseconds(20000));
        guard->setMaxBodySize(64 * 1024);
        QSignalSpy finished(guard, &QReplyTimeout::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(guard->isTooLarge(), tooLarge);
        QVERIFY(!guard->isTimeout());
        const QByteArray body = guard->readAll();
        if (tooLarge) {
            QVERIFY(body.isEmpty());
            QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        } else {
            QCOMPARE(guard->isIncomplete(), incomplete);
            QCOMPARE(body.size(), int(padBytes) + 2);
            QVERIFY(body.startsWith("[111") && body.endsWith("11]"));
        }
        delete reply;
    }

    void guardGoesWithItsReply()
    {
        HttpTestServer server;
        QVERIFY(server.listen());
        HttpTestServer::Response silent;
        silent.delayMs = -1;
        server.route("GET", "/api", silent);

        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(server.url("/api")));
        QPointer<QReplyTimeout> guard = new QReplyTimeout(reply, std::chrono::milliseconds(100));
        delete reply;
        QVERIFY(guard.isNull());
        // The pending time-out went with the guard.
        QTest::qWait(200);
    }
};

QTEST_GUILESS_MAIN(TestQReplyTimeout)
#include "tst_qreplytimeout.moc"
