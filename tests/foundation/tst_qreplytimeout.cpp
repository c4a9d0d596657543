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
