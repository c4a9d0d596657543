// The stall guard against a real server on loopback that sends its body in slow pieces: a
// transfer that keeps moving is never cut, however long it takes; one that stops is aborted.
#include "foundation/replystalltimeout.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Answers every request with a body of `pieces` bytes, one byte every `gapMs`; the bytes after
// `stopAfter` are never sent (-1 sends all).
class TrickleServer : public QTcpServer
{
public:
    int pieces = 10;
    int gapMs = 60;
    int stopAfter = -1;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(pieces) + "\r\n\r\n");
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
                if (*sent == pieces || *sent == stopAfter) {
                    timer->stop();
                    return;
                }
                socket->write("x");
                ++*sent;
            });
            timer->start(gapMs);
        });
    }
};

} // namespace

class TestReplyStallTimeout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transfers_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<bool>("stalled");
        // Ten pieces 60 ms apart take longer than the 200 ms stall time, yet finish.
        QTest::newRow("slow but moving") << -1 << false;
        QTest::newRow("stops halfway") << 5 << true;
        QTest::newRow("sends nothing") << 0 << true;
    }
    void transfers()
    {
        QFETCH(int, stopAfter);
        QFETCH(bool, stalled);
        TrickleServer server;
        server.stopAfter = stopAfter;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(server.serverPort()))));
        auto *guard = new ReplyStallTimeout(reply, 200ms);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(guard->isStalled(), stalled);
        QCOMPARE(reply->error() != QNetworkReply::NoError, stalled);
        if (!stalled)
            QCOMPARE(reply->readAll(), QByteArray(10, 'x'));
        delete reply;
    }
};

QTEST_MAIN(TestReplyStallTimeout)
#include "tst_replystalltimeout.moc"
