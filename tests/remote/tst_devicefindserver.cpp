#include "shell/pcclass.h"
#include "foundation/settings.h"
#include "logcapture.h"
#include "loopback.h"
#include "remote/devicefindserver.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>

// The discovery server on its own thread, as the hub runs it, but bound to 127.0.0.1 on a free
// port: every datagram of these tests stays on loopback, and no LAN sender is ever answered.
namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);
const QByteArray kSearch("vesmal");

// The server's signals as they arrive in the test's thread, in order.
struct SignalRecord : QObject
{
    QStringList events;
};

class RunningServer
{
public:
    explicit RunningServer(quint16 port) : mPort(port)
    {
        server = new DeviceFindServer(mPcClass);
        server->setBindAddress(kLoopback);
        server->setBindPort(port);
        // Queued into the test's thread, like the hub's receivers.
        QObject::connect(server, &DeviceFindServer::start_result, &record, [this](bool bound) {
            record.events << QStringLiteral("start_result(%1)").arg(bound ? "true" : "false");
        });
        QObject::connect(server, &DeviceFindServer::class_name_changed, &record, [this](const QString &name) {
            record.events << QStringLiteral("class_name_changed(%1)").arg(name);
        });
        server->moveToThread(&mThread);
        QObject::connect(&mThread, &QThread::finished, server, &QObject::deleteLater);
        mThread.start();
        Q_EMIT server->signal_start();
    }
    ~RunningServer()
    {
        mThread.quit();
        mThread.wait();
    }

    quint16 port() const { return mPort; }
    // Runs f on the server's thread and returns once it has run: everything queued to the server
    // before has run as well.
    template <typename F> void runThere(F f)
    {
        QMetaObject::invokeMethod(server, f, Qt::BlockingQueuedConnection);
    }
    void sync()
    {
        runThere([] {});
    }

    DeviceFindServer *server = nullptr;
    SignalRecord record;

private:
    // Read by the server on its thread, as the program's is.
    PcClass mPcClass{*Settings::instance()};
    QThread mThread;
    quint16 mPort;
};

// A phone on loopback.
class Phone
{
public:
    Phone() { bound = socket.bind(kLoopback, 0, QUdpSocket::DontShareAddress); }
    void send(const QByteArray &payload, quint16 port) { socket.writeDatagram(payload, kLoopback, port); }
    QList<QNetworkDatagram> received()
    {
        while (socket.hasPendingDatagrams())
            mReceived << socket.receiveDatagram();
        return mReceived;
    }
    quint16 port() const { return socket.localPort(); }

    QUdpSocket socket;
    bool bound = false;

private:
    QList<QNetworkDatagram> mReceived;
};

QByteArray answer(const QString &name, const QString &groupId, int port)
{
    return "VESMAL:name=" + name.toUtf8() + "&groupId=" + groupId.toUtf8() +
           "&port=" + QByteArray::number(port);
}

} // namespace

class TestDeviceFindServer : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;

    // Starts a server on a free port and waits until it is bound.
    static bool startedOk(RunningServer &running)
    {
        if (!QTest::qWaitFor([&running] { return running.record.events.size() == 2; }, 10000))
            return false;
        return running.record.events.last() == QStringLiteral("start_result(true)");
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        // Made here, in the GUI thread, as the program does long before the discovery thread.
        PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("1024"), PcClass::AtThePc);
    }

    void cleanupTestCase() { delete mEnv; }

    void datagrams_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("answered");
        QTest::newRow("search word") << kSearch << true;
        QTest::newRow("search word and line feed") << QByteArray("vesmal\n") << false;
        QTest::newRow("upper case") << QByteArray("VESMAL") << false;
        QTest::newRow("leading space") << QByteArray(" vesmal") << false;
        QTest::newRow("terminated") << QByteArray("vesmal", 7) << false;
        QTest::newRow("twice") << QByteArray("vesmalvesmal") << false;
        QTest::newRow("prefix") << QByteArray("vesma") << false;
    }

    // Each payload comes from phone A, then a search from phone B. The server reads its socket in
    // order, so an answer to A would be on its way before B's: once B has its answer, A's count
    // is final.
    void datagrams()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, answered);
        LogCapture log;
        RunningServer running(freeUdpPort());
        QVERIFY(startedOk(running));
        QCOMPARE(running.record.events.first(), QStringLiteral("class_name_changed(三年级一班)"));
        running.runThere([&running] { running.server->setServerPort(8793); });

        Phone a;
        Phone b;
        QVERIFY(a.bound && b.bound);
        a.send(payload, running.port());
        b.send(kSearch, running.port());
        QTRY_COMPARE_WITH_TIMEOUT(b.received().size(), 1, 10000);

        const QByteArray expected("VESMAL:name=三年级一班&groupId=1024&port=8793");
        const QNetworkDatagram reply = b.received().first();
        QCOMPARE(reply.data(), expected);
        QCOMPARE(reply.senderPort(), int(running.port()));
        if (answered) {
            QTRY_COMPARE_WITH_TIMEOUT(a.received().size(), 1, 10000);
            QCOMPARE(a.received().first().data(), expected);
            QVERIFY(log.contains(QStringLiteral("answer:") + QString::fromUtf8(expected)));
        } else {
            QCOMPARE(a.received().size(), 0);
        }
        // Every datagram is logged with its sender, the line feed escaped to stay on one line.
        const QString from = QStringLiteral(" sender: 127.0.0.1 port: %1").arg(a.port());
        QVERIFY(log.lines().filter(from).size() == 1);
        QVERIFY(log.lines().filter(from).first().startsWith(QStringLiteral("recv datagram: ")));
        QVERIFY(!log.lines().filter(from).first().contains(QLatin1Char('\n')));
    }

    // Two searches that wait in the socket together are both answered, each to its sender, by
    // the one read that finds them.
    void twoQueuedSearches()
    {
        LogCapture log;
        RunningServer running(freeUdpPort());
        QVERIFY(startedOk(running));

        QSemaphore held;
        QSemaphore release;
        QMetaObject::invokeMethod(
            running.server,
            [&] {
                held.release();
                release.acquire();
            },
            Qt::QueuedConnection);
        QVERIFY(held.tryAcquire(1, 10000));
        Phone a;
        Phone b;
        QVERIFY(a.bound && b.bound);
        log.clear();
        a.send(kSearch, running.port());
        b.send(kSearch, running.port());
        release.release();

        const QByteArray expected = answer(QStringLiteral("三年级一班"), QStringLiteral("1024"), 8792);
        QTRY_COMPARE_WITH_TIMEOUT(a.received().size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(b.received().size(), 1, 10000);
        QCOMPARE(a.received().first().data(), expected);
        QCOMPARE(b.received().first().data(), expected);

        QTRY_COMPARE(log.count(QStringLiteral("answer:")), 2);
        const QStringList lines =
            log.lines().filter(QRegularExpression(QStringLiteral("^(readPending|recv|answer)")));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("readPending"));
        QVERIFY(lines.at(1).endsWith(QStringLiteral(" port: %1").arg(a.port())));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("answer:")));
        QVERIFY(lines.at(3).endsWith(QStringLiteral(" port: %1").arg(b.port())));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("answer:")));
    }

    // A new class of the PC (stored by its owner, then told here): the next answer carries it, and
    // a server started later reads it from the settings.
    void installInfo()
    {
        RunningServer running(freeUdpPort());
        QVERIFY(startedOk(running));
        PcClass(*Settings::instance()).set(QStringLiteral("四年级二班"), QStringLiteral("2048"), PcClass::AtThePc);
        running.runThere([&running] {
            running.server->setInstallInfo(QStringLiteral("四年级二班"), QStringLiteral("2048"));
        });
        QTRY_COMPARE(running.record.events.last(), QStringLiteral("class_name_changed(四年级二班)"));

        Phone phone;
        phone.send(kSearch, running.port());
        QTRY_COMPARE_WITH_TIMEOUT(phone.received().size(), 1, 10000);
        QCOMPARE(phone.received().first().data(),
                 answer(QStringLiteral("四年级二班"), QStringLiteral("2048"), 8792));

        // A restart reads it back.
        RunningServer restarted(freeUdpPort());
        QVERIFY(startedOk(restarted));
        QCOMPARE(restarted.record.events.first(), QStringLiteral("class_name_changed(四年级二班)"));
        PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("1024"), PcClass::AtThePc);
    }

    // The command server announces each port before it tries it; the last announcement is the
    // port it holds, and the port that answers carry.
    void serverPort()
    {
        RunningServer running(freeUdpPort());
        QVERIFY(startedOk(running));
        Phone phone;
        phone.send(kSearch, running.port());
        QTRY_COMPARE_WITH_TIMEOUT(phone.received().size(), 1, 10000);
        QVERIFY(phone.received().at(0).data().endsWith("&port=8792"));

        // Announced from another thread, as the command server does.
        QObject announcer;
        QThread announcerThread;
        announcer.moveToThread(&announcerThread);
        announcerThread.start();
        QMetaObject::invokeMethod(
            &announcer,
            [&running] {
                for (int port = 8792; port <= 8795; ++port)
                    QMetaObject::invokeMethod(running.server,
                                              [&running, port] { running.server->setServerPort(port); });
            },
            Qt::BlockingQueuedConnection);
        announcerThread.quit();
        announcerThread.wait();
        running.sync();

        phone.send(kSearch, running.port());
        QTRY_COMPARE_WITH_TIMEOUT(phone.received().size(), 2, 10000);
        QCOMPARE(phone.received().at(1).data(),
                 answer(QStringLiteral("三年级一班"), QStringLiteral("1024"), 8795));
    }

    // Another program holds the port without sharing it: the start reports the failure after the
    // class name, and the server takes none of the searches.
    void portHeld()
    {
        QUdpSocket holder;
        QVERIFY(holder.bind(kLoopback, 0, QUdpSocket::DontShareAddress));
        RunningServer running(holder.localPort());
        QTRY_COMPARE_WITH_TIMEOUT(running.record.events.size(), 2, 10000);
        QCOMPARE(running.record.events, QStringList({QStringLiteral("class_name_changed(三年级一班)"),
                                                     QStringLiteral("start_result(false)")}));

        Phone phone;
        phone.send(kSearch, running.port());
        QTRY_VERIFY_WITH_TIMEOUT(holder.hasPendingDatagrams(), 10000);
        QCOMPARE(holder.receiveDatagram().data(), kSearch);
        running.sync();
        QCOMPARE(phone.received().size(), 0);
    }

    // The class changes on the discovery thread (queued from the GUI thread, as the hub does for
    // every change of the PC's class) while a phone keeps searching. No answer may pair one
    // class's name with another's group id.
    void classChangesWhileSearching()
    {
        RunningServer running(freeUdpPort());
        QVERIFY(startedOk(running));

        QHash<QString, QString> pairs{{QStringLiteral("三年级一班"), QStringLiteral("1024")}};
        for (int i = 0; i < 2000; ++i)
            pairs.insert(QStringLiteral("三年级%1班").arg(i), QString::number(5000 + i));

        std::atomic<bool> stop{false};
        QList<QByteArray> answers;
        const quint16 port = running.port();
        QScopedPointer<QThread> phone(QThread::create([&] {
            QUdpSocket socket;
            if (!socket.bind(kLoopback, 0, QUdpSocket::DontShareAddress))
                return;
            while (!stop) {
                socket.writeDatagram(kSearch, kLoopback, port);
                if (socket.waitForReadyRead(1000)) {
                    while (socket.hasPendingDatagrams())
                        answers << socket.receiveDatagram().data();
                }
            }
        }));
        phone->start();

        std::atomic<int> applied{0};
        int posted = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            // A few changes in flight at a time, so the queue stays short.
            if (posted - applied < 3 && posted < 2000) {
                const QString name = QStringLiteral("三年级%1班").arg(posted);
                const QString groupId = pairs.value(name);
                QMetaObject::invokeMethod(running.server, [&running, &applied, name, groupId] {
                    running.server->setInstallInfo(name, groupId);
                    ++applied;
                });
                ++posted;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        stop = true;
        phone->wait();
        running.sync();

        const QRegularExpression format(QStringLiteral("^VESMAL:name=(.*)&groupId=(.*)&port=8792$"));
        QSet<QString> answeredNames;
        for (const QByteArray &bytes : answers) {
            const QRegularExpressionMatch m = format.match(QString::fromUtf8(bytes));
            QVERIFY2(m.hasMatch(), bytes.constData());
            QVERIFY2(pairs.value(m.captured(1)) == m.captured(2), bytes.constData());
            answeredNames.insert(m.captured(1));
        }
        // The three went on together: the answers and the reads saw several classes.
        QVERIFY2(answeredNames.size() > 1, qPrintable(QString::number(answers.size())));
        qInfo() << answers.size() << "answers," << applied.load() << "class changes";
        PcClass(*Settings::instance()).set(QStringLiteral("三年级一班"), QStringLiteral("1024"), PcClass::AtThePc);
    }
};

QTEST_GUILESS_MAIN(TestDeviceFindServer)
#include "tst_devicefindserver.moc"
