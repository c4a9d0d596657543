/*
 * Tests BluetoothWrapper's link with loopback TCP in place of Bluetooth. The scripted stack maps a
 * station's address to a local port, and what is behind that port decides the attempt: a Station
 * accepts it, a closed port refuses it and a StalledListener leaves it pending. The tests follow
 * the reported states as whole sequences, in which 0 is disconnected, 1 connecting, 2 connected
 * and 3 failed. cleanup() then checks that as many sockets were closed as opened, so a test must
 * have destroyed its wrapper by the time it returns.
 */
#include "fakedevice.h"
#include "foundation/logging.h"
#include "logcapture.h"
#include "scriptedbluetoothstack.h"
#include "statelog.h"
#include "station/bluetoothwrapper.h"
#include "station/r2208comunicator.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kStation = QStringLiteral("00:1a:7d:da:71:13");

// The station's end of the link: a loopback listener that keeps every connection it accepts.
class Station : public QObject
{
public:
    Station()
    {
        // Without a port argument listen() takes a free one, which the tests pass on to the
        // scripted stack through port().
        QVERIFY(mServer.listen(QHostAddress::LocalHost));
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            // Takes everything that is pending, so no link is missed when several are waiting at
            // one signal.
            while (QTcpSocket *s = mServer.nextPendingConnection())
                mLinks << s;
        });
    }
    quint16 port() const { return mServer.serverPort(); }
    int connections() const { return mLinks.size(); }
    // Null until the first connection has been accepted, so tests wait for connections() before
    // they use it. After a reconnect it is the new link.
    QTcpSocket *link() const { return mLinks.isEmpty() ? nullptr : mLinks.last(); }
    // Everything the host has sent on the latest link so far.
    QByteArray received()
    {
        // readAll() empties the socket, so the bytes are moved to mReceived; QTRY_COMPARE can then
        // call this again and again until a text that comes in pieces is complete.
        if (QTcpSocket *s = link())
            mReceived += s->readAll();
        return mReceived;
    }

private:
    QTcpServer mServer;
    // The sockets are children of mServer and go with it. A closed link stays in the list, so
    // connections() counts reconnects as well.
    QList<QTcpSocket *> mLinks;
    QByteArray mReceived;
};

// TCP does not keep the borders between writes, so received data is compared as a whole and not
// chunk by chunk.
QByteArray joined(const QList<QByteArray> &chunks)
{
    QByteArray all;
    for (const QByteArray &c : chunks)
        all += c;
    return all;
}

// A port on which nobody listens: connecting there is refused at once.
quint16 closedPort()
{
    // Listening for a moment makes the system pick a free port. The number is read for the return
    // value before server goes out of scope and closes the port.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// A listener whose accept queue is full, so a further connect neither succeeds nor fails: it
// stays pending the way a page to an absent station does.
class StalledListener
{
public:
    StalledListener()
    {
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mListen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(mListen, 0);
        // bind() was given port 0 and so chose a free one. getsockname() writes it back into a,
        // which then serves as the filler's target.
        socklen_t size = sizeof a;
        ::getsockname(mListen, reinterpret_cast<sockaddr *>(&a), &size);
        mPort = ntohs(a.sin_port);
        // Nothing calls accept(), so this connection stays in the queue. With a backlog of 0 Linux
        // still holds one, so the filler is enough to make it full.
        mFiller = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(mFiller, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    ~StalledListener()
    {
        ::close(mFiller);
        ::close(mListen);
    }
    quint16 port() const { return mPort; }

private:
    int mListen = -1;
    // Has to stay open as long as the object lives, since it is what keeps the queue full.
    int mFiller = -1;
    quint16 mPort = 0;
};

} // namespace

class TestBluetoothWrapper : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    // New for each test, so the socket counts compared in cleanup() start at zero.
    std::shared_ptr<ScriptedBluetoothStack> mStack;

    // A transport on the scripted stack with short waits, so a test spends milliseconds where
    // the program spends seconds.
    BluetoothWrapper *make(QObject *parent = nullptr)
    {
        auto *w = new BluetoothWrapper(mStack, parent);
        // Failed attempts are repeated after 100 ms. Tests in which a repeat would spoil the
        // expected states or counts set a long interval after make().
        w->setReconnectInterval(100);
        w->setReceiveTiming(50, 10);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        // Debug lines of the report path are formatted only when debug logging is on, as
        // log_setting.ini's level 0 turns it on in the program; the tests read some of them.
        g_logLevel = 0;
    }
    void cleanupTestCase() { delete mEnv; }
    void init() { mStack = std::make_shared<ScriptedBluetoothStack>(); }
    // By now the wrapper is gone, since the tests keep it in a scoped pointer, in a local
    // communicator or delete it themselves. A socket leaked on some path shows up here as a
    // difference between the counts.
    void cleanup()
    {
        // Whatever a test did, every socket the transport opened has been closed by now.
        QCOMPARE(mStack->closedSockets(), mStack->openedSockets());
        mStack.reset();
    }

    void connectsReceivesAndSends()
    {
        Station station;
        mStack->addStation(kStation, station.port(), 12);
        QScopedPointer<BluetoothWrapper> w(make());
        StateLog log(w.data());
        QList<QByteArray> chunks;
        connect(w.data(), &BaseDevice::received_data, this, [&](const QByteArray &d) { chunks << d; });

        QVERIFY(w->connectDevice(kStation));
        QTRY_COMPARE(log.states, (QList<int>{1, 2}));
        QCOMPARE(w->state(), 2);
        // 12 is the channel given to addStation(), so the wrapper must have looked it up and not
        // used a fixed one.
        QCOMPARE(mStack->connectChannels(), QList<int>{12});
        // The kernel completes a connect before the listener's event loop has accepted it, so
        // state 2 does not yet mean that link() is set.
        QTRY_COMPARE(station.connections(), 1);

        // The literal is split because a hex escape takes in every hex digit that follows: in one
        // piece, the "a" of "action" would become part of it.
        QVERIFY(w->send("\xFE"
                        "action:qa_end"));
        QTRY_COMPARE(station.received(), QByteArray("\xFE"
                                                    "action:qa_end"));

        // Reads come in blocks of at most 8192 bytes and lose nothing.
        QByteArray big(20000, 'x');
        // 20000 bytes need at least three reads of 8192. As 8192 = 26 x 315 + 2, each full block
        // starts two letters further on than the one before, so a swapped or repeated block would
        // be noticed and not only a lost one.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char('a' + i % 26);
        station.link()->write(big);
        QTRY_COMPARE(joined(chunks), big);
        for (const QByteArray &c : chunks)
            QVERIFY(c.size() <= 8192);

        w->disconnectDevice();
        // The wrapper reports 0 before disconnectDevice() returns, so it is checked at once; the
        // station learns of it through its socket and has to be awaited.
        QCOMPARE(log.states.last(), 0);
        QTRY_COMPARE(station.link()->state(), QAbstractSocket::UnconnectedState);
    }

    void reportsReachTheCommunicator()
    {
        Station station;
        mStack->addStation(kStation, station.port());
        // Whatever string the communicator passes, it gets a wrapper on the scripted stack. The
        // parent is handed on, so the communicator decides who owns the wrapper.
        R2208Comunicator c([this](const QString &, QObject *parent) { return make(parent); });
        QList<QStringList> answers;
        connect(&c, &R2208Comunicator::answer_one, this, [&](const QString &sid, const QString &answer, int) {
            answers << QStringList{sid, answer};
        });
        QList<int> states;
        connect(&c, &R2208Comunicator::connect_state_changed, this, [&](int s) { states << s; });

        QVERIFY(c.connectDevice(kStation));
        QTRY_COMPARE(states, (QList<int>{1, 2}));
        QTRY_COMPARE(station.connections(), 1);
        QVERIFY(c.startSingleChoice());
        QTRY_COMPARE(station.received(), QByteArray("\xFE"
                                                    "action:qa_start;data:qid=1&type=0"));
        // A report split over two writes, then one of another question.
        station.link()->write("\x01noise action:qa_report;data:qid=1&ty");
        // Flush and pause let the first piece be read by itself. Without them both writes could
        // arrive in one read, and joining a split report would not be tested.
        station.link()->flush();
        QTest::qWait(80);
        station.link()->write("pe=0&sid=31&answ=C#action:qa_report;data:qid=9&type=0&sid=32&answ=D#");
        // The running question has qid=1, so 31's answer C is passed on and 32's D for qid=9 is
        // not. The noise before the first action does no harm.
        QTRY_COMPARE(answers, (QList<QStringList>{{"31", "C"}}));
        c.disconnectDevice();
        QCOMPARE(states.last(), 0);
    }

    void brokenLinkIsReconnectedAtOnce_data()
    {
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<QString>("logLine");
        // The station closes the link: receiving reads 0.
        QTest::newRow("peer closes") << false << "recv len: 0";
        // Only an exceptional condition (urgent data, nothing to read): a failure all the same.
        QTest::newRow("exception only") << true << "exception checked, break";
    }
    void brokenLinkIsReconnectedAtOnce()
    {
        QFETCH(bool, urgent);
        QFETCH(QString, logLine);
        Station station;
        mStack->addStation(kStation, station.port());
        QScopedPointer<BluetoothWrapper> w(make());
        w->setReconnectInterval(60000); // a repeat would come only from a failed attempt
        StateLog log(w.data());
        QVERIFY(w->connectDevice(kStation));
        QTRY_COMPARE(log.states, (QList<int>{1, 2}));
        QTRY_COMPARE(station.connections(), 1);

        LogCapture capture;
        // QTcpSocket has no call for urgent data, so the byte goes out through the raw descriptor.
        if (urgent)
            QCOMPARE(::send(int(station.link()->socketDescriptor()), "!", 1, MSG_OOB), ssize_t(1));
        else
            station.link()->close();
        // Loss, new attempt and new link all fit into the default 5 s of QTRY_COMPARE, while a
        // timed repeat would be 60 s away. So the reconnect must come from the loss itself.
        QTRY_COMPARE(log.states, (QList<int>{1, 2, 0, 1, 2}));
        QVERIFY2(capture.contains(logLine), qPrintable(capture.lines().join('\n')));
        QCOMPARE(station.connections(), 2);
        // The address outlives a lost link, as the reconnect needs it; disconnectDevice() clears
        // it.
        QCOMPARE(w->address(), kStation);
        w->disconnectDevice();
    }

    void unreachableStationIsTriedEveryThreeSeconds()
    {
        mStack->addStation(kStation, closedPort());
        // Built without make() to keep the default reconnect interval, which is what this test
        // measures.
        QScopedPointer<BluetoothWrapper> w(new BluetoothWrapper(mStack));
        w->setReceiveTiming(50, 10);
        StateLog log(w.data());
        LogCapture capture;
        QVERIFY(w->connectDevice(kStation));
        QTRY_COMPARE_WITH_TIMEOUT(log.states, (QList<int>{1, 3, 1, 3}), 10000);
        // times runs parallel to states: index 1 is the first failure and index 2 the start of the
        // second attempt, so the gap is the pause alone. The lower bound leaves room for a coarse
        // Qt timer, which may fire 5 % early: 3000 ms becomes 2850.
        const qint64 gap = log.times.at(2) - log.times.at(1);
        // Both times are the wrapper's own signals; room above for a loaded machine.
        QVERIFY2(gap >= 2800 && gap < 5000, qPrintable(QString::number(gap)));
        QVERIFY(capture.count(QStringLiteral("connect failed")) >= 2);
        w->disconnectDevice();
        QCOMPARE(log.states.last(), 0);
    }

    // The rows fail one step later each time: reading the address, finding the device, finding its
    // channel, connecting. The channel belongs to kStation, so it has no effect in the first two
    // rows, which use other addresses; 0 means that the service is not offered.
    void failedAttempts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("logLines");
        QTest::newRow("unparsable address")
            << "00:1a:7d:da:71" << 5 << QStringList{"WSAStringToAddress failed"};
        QTest::newRow("device out of reach")
            << "00:00:00:00:00:01" << 5 << QStringList{"WSALookupServiceBegin failed", "get port failed"};
        QTest::newRow("device without the service") << kStation << 0 << QStringList{"get port failed"};
        QTest::newRow("nobody on the channel") << kStation << 5 << QStringList{"connect failed"};
    }
    void failedAttempts()
    {
        QFETCH(QString, address);
        QFETCH(int, channel);
        QFETCH(QStringList, logLines);
        mStack->addStation(kStation, closedPort(), channel);
        QScopedPointer<BluetoothWrapper> w(make());
        // Keeps it to one attempt, without which neither the count of 1 for each log line nor the
        // single closed socket would hold.
        w->setReconnectInterval(60000);
        StateLog log(w.data());
        LogCapture capture;
        // True in every row, even for an address that can't be read: the call only starts the
        // attempt, and the failure follows as state 3.
        QVERIFY(w->connectDevice(address));
        QTRY_COMPARE(log.states, (QList<int>{1, 3}));
        for (const QString &line : logLines)
            QVERIFY2(capture.count(line) == 1, qPrintable(capture.lines().join('\n')));
        // The failed attempt's socket is closed at once, and a send is refused.
        QCOMPARE(mStack->closedSockets(), 1);
        QVERIFY(!w->send("x"));
        w->disconnectDevice();
    }

    // Here connectDevice() itself returns false and no state is reported, so a caller must not
    // wait for state 3 as after a failed attempt. An empty address also raises an error for the
    // user.
    void connectRefusedBeforeAnAttempt()
    {
        QScopedPointer<BluetoothWrapper> w(make());
        StateLog log(w.data());
        QSignalSpy errors(w.data(), &BaseDevice::report_error);
        QVERIFY(!w->connectDevice(QString()));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("蓝牙地址为空，请在设置中配置蓝牙数据基站"));

        mStack->setSocketFailure(true);
        LogCapture capture;
        QVERIFY(!w->connectDevice(kStation));
        QVERIFY(capture.count(QStringLiteral("Create Socket Failed")) == 1);
        QTest::qWait(50);
        QVERIFY(log.states.isEmpty());
        QCOMPARE(mStack->openedSockets(), 0);
    }

    void secondConnectWhileTheLinkIsOpenChangesNothing()
    {
        Station station;
        mStack->addStation(kStation, station.port());
        QScopedPointer<BluetoothWrapper> w(make());
        StateLog log(w.data());
        QVERIFY(w->connectDevice(kStation));
        QTRY_COMPARE(log.states, (QList<int>{1, 2}));
        LogCapture capture;
        // True although the new address is ignored: the open link counts as success, and no second
        // socket is opened. To change stations, a caller has to disconnect first.
        QVERIFY(w->connectDevice(QStringLiteral("00:00:00:00:00:02")));
        QVERIFY(capture.contains(QStringLiteral("already connected with a device, please disconnect first")));
        QCOMPARE(w->address(), kStation);
        QCOMPARE(mStack->openedSockets(), 1);
        QTest::qWait(50);
        QCOMPARE(log.states, (QList<int>{1, 2}));
        w->disconnectDevice();
    }

    void sendIsRefusedWithoutALink_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("never connected") << "never";
        QTest::newRow("connecting") << "connecting";
        QTest::newRow("after a failed attempt") << "failed";
        QTest::newRow("after a disconnect") << "disconnected";
    }
    void sendIsRefusedWithoutALink()
    {
        QFETCH(QString, when);
        // The listeners are declared before w and so outlive it: the wrapper closes its sockets
        // while the other ends still exist.
        StalledListener stalled;
        Station station;
        mStack->addStation(kStation, station.port());
        mStack->addStation(QStringLiteral("00:00:00:00:00:03"), stalled.port());
        mStack->addStation(QStringLiteral("00:00:00:00:00:04"), closedPort());
        QScopedPointer<BluetoothWrapper> w(make());
        w->setReconnectInterval(60000);
        StateLog log(w.data());
        if (when == QLatin1String("connecting")) {
            QVERIFY(w->connectDevice(QStringLiteral("00:00:00:00:00:03")));
            QTRY_COMPARE(log.states, QList<int>{1});
        } else if (when == QLatin1String("failed")) {
            QVERIFY(w->connectDevice(QStringLiteral("00:00:00:00:00:04")));
            QTRY_COMPARE(log.states, (QList<int>{1, 3}));
        } else if (when == QLatin1String("disconnected")) {
            QVERIFY(w->connectDevice(kStation));
            QTRY_COMPARE(log.states, (QList<int>{1, 2}));
            w->disconnectDevice();
        }
        // Starts only once the wanted state is reached, so the refusal must be the one line logged
        // from here on.
        LogCapture capture;
        QVERIFY(!w->send("\xFE"
                         "action:qa_end"));
        QCOMPARE(capture.lines(), QStringList{"bluetooth is not connected with r2208"});
        w->disconnectDevice();
    }

    // states is the whole history of a row, with the 0 of the disconnect at its end. Even an idle
    // wrapper reports that 0.
    void disconnectEndsEveryState_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QList<int>>("states");
        QTest::newRow("disconnected") << "idle" << QList<int>{0};
        QTest::newRow("connecting") << "connecting" << QList<int>{1, 0};
        QTest::newRow("connected") << "connected" << QList<int>{1, 2, 0};
        QTest::newRow("failed, retry pending") << "failed" << QList<int>{1, 3, 0};
    }
    void disconnectEndsEveryState()
    {
        QFETCH(QString, from);
        QFETCH(QList<int>, states);
        StalledListener stalled;
        Station station;
        const quint16 port = from == QLatin1String("connecting") ? stalled.port()
                             : from == QLatin1String("failed")   ? closedPort()
                                                                 : station.port();
        mStack->addStation(kStation, port);
        QScopedPointer<BluetoothWrapper> w(make());
        // Short enough for the 400 ms wait at the end to span two intervals, so a retry that was
        // not cancelled would be seen.
        w->setReconnectInterval(150);
        StateLog log(w.data());
        if (from != QLatin1String("idle")) {
            QVERIFY(w->connectDevice(kStation));
            // Waits for everything but the final 0: of {1, 3, 0} this is {1, 3}, the point at
            // which to disconnect.
            QTRY_COMPARE(log.states, states.mid(0, states.size() - 1));
        }
        if (from == QLatin1String("connecting")) {
            QTest::qWait(100);
            QCOMPARE(log.states, QList<int>{1}); // still pending
        }
        // Ending a pending connect must not wait for its result, which a stalled listener would
        // hold back for much longer than this limit.
        QElapsedTimer clock;
        clock.start();
        w->disconnectDevice();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(log.states, states);
        QVERIFY(w->address().isEmpty());
        // Nothing comes back afterwards: no retry, no late result of the ended attempt.
        const int opened = mStack->openedSockets();
        QTest::qWait(400);
        QCOMPARE(log.states, states);
        // Catches a retry that has opened a socket but not yet reported a state.
        QCOMPARE(mStack->openedSockets(), opened);
    }

    void destroyedWhileBusy_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::newRow("connecting") << "connecting";
        QTest::newRow("connected") << "connected";
        QTest::newRow("scanning") << "scanning";
    }
    void destroyedWhileBusy()
    {
        QFETCH(QString, busy);
        StalledListener stalled;
        Station station;
        mStack->addStation(kStation, busy == QLatin1String("connecting") ? stalled.port() : station.port());
        mStack->setRadios({0});
        // Matters only to the scanning row, where it keeps the scan inside its first pass while
        // the wrapper is deleted.
        mStack->holdInquiry(2);
        // A raw pointer, as the delete below is the step under test and is timed.
        auto *w = make();
        StateLog log(w);
        if (busy == QLatin1String("scanning")) {
            w->startScan();
            QVERIFY(mStack->waitUntilHeld(5000));
        } else {
            QVERIFY(w->connectDevice(kStation));
            QTRY_VERIFY(!log.states.isEmpty() &&
                        log.states.last() == (busy == QLatin1String("connected") ? 2 : 1));
        }
        QElapsedTimer clock;
        clock.start();
        delete w;
        // Holds for the scan too, although its inquiry is released only further down: outside a
        // shutdown the destructor leaves the scan thread to end by itself.
        QVERIFY(clock.elapsed() < 1000);
        if (busy == QLatin1String("connected"))
            QTRY_COMPARE(station.link()->state(), QAbstractSocket::UnconnectedState);
        // Has to follow the delete, or the scan could end early and the time measured would show
        // nothing. The thread may still be using the stack, so the test stays until no inquiry is
        // running.
        mStack->release();
        QTRY_COMPARE(mStack->runningInquiries(), 0);
        QTest::qWait(50); // the scan thread, left to end by itself, is released
    }
};

QTEST_GUILESS_MAIN(TestBluetoothWrapper)
#include "tst_bluetoothwrapper.moc"
