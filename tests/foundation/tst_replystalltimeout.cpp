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

// Forty pieces 50 ms apart take two seconds, longer than the stall time, while a gap stays thirty
// times shorter than it: a loaded machine that delays a piece by a second still keeps it moving.
constexpr int kPieces = 40;
constexpr int kGapMs = 50;
constexpr auto kStall = 1500ms;

// Answers every request with a body of `pieces` bytes, one byte every `gapMs`; the bytes after
// `stopAfter` are never sent (-1 sends all).
class TrickleServer : public QTcpServer
{
public:
    int pieces = kPieces;
    int gapMs = kGapMs;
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
        QTest::newRow("slow but moving") << -1 << false;
        QTest::newRow("stops halfway") << kPieces / 2 << true;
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
        auto *guard = new ReplyStallTimeout(reply, kStall);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(guard->isStalled(), stalled);
        QCOMPARE(reply->error() != QNetworkReply::NoError, stalled);
        if (!stalled)
            QCOMPARE(reply->readAll(), QByteArray(kPieces, 'x'));
        delete reply;
    }
};

QTEST_MAIN(TestReplyStallTimeout)
#include "tst_replystalltimeout.moc"
