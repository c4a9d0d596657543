#include "fakestation.h"
#include "logcapture.h"
#include "statelog.h"
#include "platform/neighbourtable.h"
#include "station/dynamicsocketwrapper.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QList<QByteArray> texts(const FakeStation &station)
{
    QList<QByteArray> out;
    for (const FakeStation::SearchRequest &request : station.searchRequests())
        out << request.text;
    return out;
}

const char kTargetMac[] = "0C:0C:0C:00:00:01";
const QString kSent = QStringLiteral("send broadcast: ");

} // namespace

class TestDynamicSocketWrapper : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    // The wrapper logs each search request as it sends it: the sender's own clock.
    LogCapture *mLog = nullptr;

    // The first station picks the search port, the others share it.
    bool startStation(FakeStation &station, const char *ip, const QString &name, const QString &mac,
                      quint16 searchPort = 0, quint16 tcpPort = 0)
    {
        station.setName(name);
        station.setMac(mac);
        return station.listen(QHostAddress(QString::fromLatin1(ip)), tcpPort) &&
               station.listenSearch(searchPort);
    }

    // table: a neighbour table of the test's own; the kernel's by default.
    DynamicSocketWrapper *wrapperFor(const FakeStation &station, const QString &table = QString())
    {
        auto *wrapper = new DynamicSocketWrapper(
            nullptr, table.isEmpty() ? NeighbourTable() : NeighbourTable(table));
        wrapper->setSearchPort(station.searchPort());
        wrapper->setStationPort(station.port());
        wrapper->setRetryInterval(100);
        wrapper->setScanDuration(800);
        wrapper->setReconnectInterval(100);
        wrapper->setSettleInterval(50);
        return wrapper;
    }

    // The requests sent so far follow the retry interval. The first goes out at once and the
    // retry timer starts right after it. A repeating timer keeps to its schedule: one that fires
    // late under load is followed by a shorter gap, so request i is checked against its due time,
    // i intervals after the first (coarse timers may fire up to 5 % early), and no gap may be long.
    void verifySpacing(int interval)
    {
        const QList<qint64> sent = mLog->times(kSent);
        QVERIFY(sent.size() >= 2);
        for (int i = 1; i < sent.size(); ++i) {
            const qint64 since = sent.at(i) - sent.first();
            const qint64 gap = sent.at(i) - sent.at(i - 1);
            const QString text =
                QStringLiteral("request %1 at %2 ms, %3 ms after the one before").arg(i).arg(since).arg(gap);
            QVERIFY2(since >= i * interval * 9 / 10 && gap < interval * 10, qPrintable(text));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        // Every search of this test stays on loopback.
        QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/broadcast"), FakeStation::loopbackBroadcast().toString());
        mLog = new LogCapture;
    }
    void cleanupTestCase()
    {
        delete mLog;
        delete mEnv;
    }
    void init() { mLog->clear(); }

    void scanFindsEachStationOnce()
    {
        FakeStation one, two;
        QVERIFY(startStation(one, "127.0.0.2", QStringLiteral("一号"), QStringLiteral("AA:00:00:00:00:01")));
        QVERIFY(startStation(two, "127.0.0.3", QStringLiteral("two"), QStringLiteral("AA:00:00:00:00:02"),
                             one.searchPort()));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(one));
        QSignalSpy scanned(wrapper.data(), &BaseDevice::device_scaned);
        QSignalSpy finished(wrapper.data(), &BaseDevice::device_scan_finished);
        QSignalSpy states(wrapper.data(), &BaseDevice::connect_state);

        wrapper->startScan();
        QCOMPARE(wrapper->mode(), int(DynamicSocketWrapper::Scanning));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 3000);
        QTest::qWait(300);
        QCOMPARE(finished.size(), 1);

        // Four requests, one retry interval apart, then silence.
        QCOMPARE(mLog->count(kSent), 4);
        verifySpacing(100);
        for (const FakeStation *station : {&one, &two})
            QCOMPARE(texts(*station), QVector<QByteArray>(4, "cmd=query_online_device").toList());
        QStringList results;
        for (const QList<QVariant> &args : scanned)
            results << args.at(0).toString();
        results.sort();
        QCOMPARE(results, (QStringList{"type=DYNAMIC_NET&name=two&ip=127.0.0.3&mac=AA:00:00:00:00:02",
                                       "type=DYNAMIC_NET&name=一号&ip=127.0.0.2&mac=AA:00:00:00:00:01"}));
        QVERIFY(states.isEmpty());

        // A new scan reports them again.
        scanned.clear();
        wrapper->startScan();
        QTRY_COMPARE(scanned.size(), 2);
        wrapper->stopScan();
    }

    void stopScanEndsAtOnce()
    {
        FakeStation station;
        QVERIFY(startStation(station, "127.0.0.2", QStringLiteral("S"), QStringLiteral("AA:00:00:00:00:01")));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(station));
        wrapper->setScanDuration(300);
        QSignalSpy finished(wrapper.data(), &BaseDevice::device_scan_finished);
        wrapper->startScan();
        wrapper->stopScan();
        QCOMPARE(finished.size(), 1);
        QTest::qWait(500);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(station.searchRequests().size(), 1);
    }

    void scanReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result"); // empty: nothing reported, the reply is logged
        QTest::newRow("zero MAC skipped")
            << QByteArray("name=S&mac=X&ip=wlan0;192.168.1.9;00:00:00:00:00:00;eth0;127.0.0.2;AA:01")
            << "type=DYNAMIC_NET&name=S&ip=127.0.0.2&mac=AA:01";
        QTest::newRow("the sender's interface wins")
            << QByteArray("name=S&ip=eth0;10.0.0.5;AA:01;wlan0;127.0.0.2;BB:02;eth0;10.0.0.6;CC:03")
            << "type=DYNAMIC_NET&name=S&ip=127.0.0.2&mac=BB:02";
        QTest::newRow("else the last candidate")
            << QByteArray("name=S&ip=eth0;10.0.0.5;AA:01;wlan0;10.0.0.6;BB:02")
            << "type=DYNAMIC_NET&name=S&ip=127.0.0.2&mac=BB:02";
        QTest::newRow("incomplete triple ignored") << QByteArray("name=S&ip=eth0;127.0.0.2;AA:01;wlan0;x")
                                                   << "type=DYNAMIC_NET&name=S&ip=127.0.0.2&mac=AA:01";
        QTest::newRow("no name") << QByteArray("ip=eth0;127.0.0.2;AA:01")
                                 << "type=DYNAMIC_NET&name=&ip=127.0.0.2&mac=AA:01";
        QTest::newRow("other interfaces only")
            << QByteArray("name=S&ip=lo;127.0.0.2;AA:01;usb0;127.0.0.2;BB:02") << QString();
        QTest::newRow("fewer than three entries") << QByteArray("name=S&ip=eth0;127.0.0.2") << QString();
        QTest::newRow("empty MAC") << QByteArray("name=S&ip=eth0;127.0.0.2;") << QString();
        QTest::newRow("no ip list") << QByteArray("name=S&mac=AA:01") << QString();
        QTest::newRow("garbage") << QByteArray("\x00\xFF\xFE\r\n###", 8) << QString();
    }
    void scanReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        FakeStation station;
        QVERIFY(startStation(station, "127.0.0.2", QStringLiteral("S"), QStringLiteral("AA:00:00:00:00:01")));
        station.setSearchReply(reply);
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(station));
        wrapper->setRetryInterval(60000); // one request, one reply
        QSignalSpy scanned(wrapper.data(), &BaseDevice::device_scaned);
        if (result.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "can't find mac from: 127.0.0.2");
        wrapper->startScan();
        if (result.isEmpty()) {
            QVERIFY(mLog->waitFor(QStringLiteral("can't find mac from: ")));
            QVERIFY(scanned.isEmpty());
        } else {
            QTRY_COMPARE(scanned.size(), 1);
            QCOMPARE(scanned.at(0).at(0).toString(), result);
        }
        wrapper->stopScan();
    }

    void connectsToTheStationWithTheMac()
    {
        FakeStation other, target;
        QVERIFY(startStation(other, "127.0.0.2", QStringLiteral("A"), QStringLiteral("AA:00:00:00:00:09")));
        QVERIFY(startStation(target, "127.0.0.3", QStringLiteral("B"), QString::fromLatin1(kTargetMac),
                             other.searchPort()));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(target));
        StateLog log(wrapper.data());
        QTest::ignoreMessage(QtWarningMsg, "find another device named: A ip: 127.0.0.2 while connect device");

        QVERIFY(wrapper->connectDevice(QString::fromLatin1(kTargetMac)));
        QCOMPARE(wrapper->mode(), int(DynamicSocketWrapper::Searching));
        QCOMPARE(log.states, QList<int>{1});
        QTRY_COMPARE(wrapper->state(), 2);
        QCOMPARE(log.states, (QList<int>{1, 1, 2}));
        QTRY_VERIFY(target.isConnected());
        QCOMPARE(other.connectionCount(), 0);
        QVERIFY(mLog->waitFor(QStringLiteral("find another device named: A ")));

        // The search stops once the station is found.
        const int sent = mLog->count(kSent);
        QTest::qWait(400);
        QCOMPARE(mLog->count(kSent), sent);
        QCOMPARE(texts(target).first(), QByteArray("cmd=query_online_device&mac=") + kTargetMac);

        QTest::ignoreMessage(QtInfoMsg, "send: \\xfeaction:shake_start");
        QVERIFY(wrapper->send("\xFE"
                              "action:shake_start"));
        QTRY_COMPARE(target.commands(), QList<QByteArray>{"action:shake_start"});
    }

    void badRepliesAreLoggedAndTheSearchGoesOn_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("warning");
        QTest::newRow("another station")
            << QByteArray("name=X&mac=AA:00:00:00:00:09&ip=eth0;127.0.0.2;AA:00:00:00:00:09")
            << "find another device named: X ip: 127.0.0.2 while connect device";
        QTest::newRow("no MAC") << QByteArray("name=X&ip=eth0;127.0.0.2;")
                                << "find another device named: X ip: 127.0.0.2 while connect device";
        QTest::newRow("MAC in other case")
            << QByteArray("name=X&mac=0c:0c:0c:00:00:01")
            << "find another device named: X ip: 127.0.0.2 while connect device";
        QTest::newRow("garbage")
            << QByteArray("name=\x01\r\n&&&==")
            << "find another device named: \\x01\\x0d\\x0a ip: 127.0.0.2 while connect device";
    }
    void badRepliesAreLoggedAndTheSearchGoesOn()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, warning);
        FakeStation station;
        QVERIFY(startStation(station, "127.0.0.2", QStringLiteral("S"), QString::fromLatin1(kTargetMac)));
        station.setSearchReply(reply);
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(station));
        StateLog log(wrapper.data());
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QVERIFY(wrapper->connectDevice(QString::fromLatin1(kTargetMac)));
        QTRY_VERIFY(station.searchRequests().size() >= 5);
        QVERIFY(mLog->waitFor(QStringLiteral("find another device named: ")));
        QCOMPARE(log.states, QList<int>{1});
        verifySpacing(100);

        // Once the right station answers, the link comes up.
        station.setSearchReply(QByteArray());
        QTRY_COMPARE(wrapper->state(), 2);
        QVERIFY(station.isConnected());
    }

    void emptyMacIsRefused()
    {
        DynamicSocketWrapper wrapper;
        QSignalSpy errors(&wrapper, &BaseDevice::report_error);
        QSignalSpy states(&wrapper, &BaseDevice::connect_state);
        QTest::ignoreMessage(QtWarningMsg, "no station MAC address to search for");
        QVERIFY(!wrapper.connectDevice(QString()));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("数据基站地址为空，请在设置中配置数据基站"));
        QVERIFY(states.isEmpty());
        QCOMPARE(wrapper.mode(), int(DynamicSocketWrapper::Idle));
    }

    void lostStationIsFoundAgainAtItsNewAddress()
    {
        FakeStation station;
        QVERIFY(startStation(station, "127.0.0.2", QStringLiteral("S"), QString::fromLatin1(kTargetMac)));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(station));
        wrapper->setReconnectInterval(DynamicSocketWrapper::kReconnectInterval);
        StateLog log(wrapper.data());
        QVERIFY(wrapper->connectDevice(QString::fromLatin1(kTargetMac)));
        QTRY_COMPARE(wrapper->state(), 2);
        station.clearRecords();

        // The station goes away and comes back at another address.
        QVERIFY(station.listen(QHostAddress(QStringLiteral("127.0.0.3")), station.port()));
        QTRY_COMPARE(wrapper->state(), 3);
        const int failedAt = log.states.size() - 1;
        QCOMPARE(log.states.mid(failedAt - 1), (QList<int>{0, 3}));

        QTRY_COMPARE_WITH_TIMEOUT(wrapper->state(), 2, 10000);
        QCOMPARE(log.states.mid(failedAt), (QList<int>{3, 1, 1, 2}));
        // Both times are the wrapper's own signals. Qt's coarse timers may fire up to 5 % early;
        // the upper bound leaves room for a loaded machine and still tells 3 s from two rounds.
        const qint64 delay = log.times.at(failedAt + 1) - log.times.at(failedAt);
        QVERIFY2(delay >= 2800 && delay < 5000, qPrintable(QString::number(delay)));
        QCOMPARE(texts(station).first(), QByteArray("cmd=query_online_device&mac=") + kTargetMac);
        QTRY_VERIFY(station.isConnected());
        QCOMPARE(station.connectionCount(), 2);
    }

    void disconnectEndsTheSearch()
    {
        FakeStation station;
        QVERIFY(startStation(station, "127.0.0.2", QStringLiteral("S"), QStringLiteral("AA:00:00:00:00:09")));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(station));
        StateLog log(wrapper.data());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^find another device named"));
        QVERIFY(wrapper->connectDevice(QString::fromLatin1(kTargetMac)));
        QTRY_VERIFY(station.searchRequests().size() >= 2);
        QVERIFY(mLog->waitFor(QStringLiteral("find another device named: ")));

        wrapper->disconnectDevice();
        QCOMPARE(wrapper->mode(), int(DynamicSocketWrapper::Idle));
        QCOMPARE(log.states.last(), 0);
        // Counted where they are sent: a request still on its way would not be a new one. Any
        // such late request is answered as the wanted station, which must not be connected.
        const int sent = mLog->count(kSent);
        station.setMac(QString::fromLatin1(kTargetMac));
        QTest::qWait(500);
        QCOMPARE(mLog->count(kSent), sent);
        QCOMPARE(station.connectionCount(), 0);
        QCOMPARE(wrapper->state(), 0);
    }

    void disconnectOfAnOpenLinkIsFinal()
    {
        FakeStation station;
        QVERIFY(startStation(station, "127.0.0.2", QStringLiteral("S"), QString::fromLatin1(kTargetMac)));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(station));
        StateLog log(wrapper.data());
        QVERIFY(wrapper->connectDevice(QString::fromLatin1(kTargetMac)));
        QTRY_COMPARE(wrapper->state(), 2);
        log.states.clear();
        station.clearRecords();

        wrapper->disconnectDevice();
        QCOMPARE(log.states, (QList<int>{0, 3, 0}));
        QTest::qWait(400); // several reconnect intervals
        QCOMPARE(log.states, (QList<int>{0, 3, 0}));
        QVERIFY(station.searchRequests().isEmpty());
        QCOMPARE(station.connectionCount(), 1);
    }
    // A scan offers a device as a station only with the MAC its frames carry: one that lists
    // another's MAC for the interface it answers from is left out; the station is offered.
    void scanLeavesOutADeviceListingAnothersMac()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("arp"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("IP address       HW type     Flags       HW address            Mask     Device\n"
                   "127.0.0.2        0x1         0x2         aa:00:00:00:00:09     *        eth0\n"
                   "127.0.0.3        0x1         0x2         0c:0c:0c:00:00:01     *        eth0\n");
        file.close();
        FakeStation impostor, station;
        QVERIFY(startStation(impostor, "127.0.0.2", QStringLiteral("R2208"), QString::fromLatin1(kTargetMac)));
        QVERIFY(startStation(station, "127.0.0.3", QStringLiteral("R2208"), QString::fromLatin1(kTargetMac),
                             impostor.searchPort()));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(station, table));
        wrapper->setRetryInterval(60000); // one request, one reply each
        QSignalSpy scanned(wrapper.data(), &BaseDevice::device_scaned);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^device 127.0.0.2 of link-layer address "
                                                              "AA:00:00:00:00:09 lists 0C:0C:0C:00:00:01"));
        wrapper->startScan();
        QTRY_COMPARE(scanned.size(), 1);
        QVERIFY(mLog->waitFor(QStringLiteral("device 127.0.0.2 of link-layer address")));
        QCOMPARE(scanned.at(0).at(0).toString(),
                 QStringLiteral("type=DYNAMIC_NET&name=R2208&ip=127.0.0.3&mac=") + QLatin1String(kTargetMac));
        wrapper->stopScan();
    }

    // Student devices on the network can answer the search with the station's MAC in their text;
    // only the host whose frames carry it (the kernel's neighbour table) is linked to, and the
    // teacher is told once of the other. Loopback addresses stand for the classroom's hosts here,
    // with a neighbour table of the test's own.
    void linksOnlyToTheStationByItsLinkLayerAddress_data()
    {
        QTest::addColumn<QString>("impostorEntry");
        QTest::addColumn<bool>("told");
        QTest::newRow("another link-layer address") << "127.0.0.2 0x1 0x2 aa:00:00:00:00:09 * eth0" << true;
        QTest::newRow("entry not resolved") << "127.0.0.2 0x1 0x0 00:00:00:00:00:00 * eth0" << false;
    }
    void linksOnlyToTheStationByItsLinkLayerAddress()
    {
        QFETCH(QString, impostorEntry);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("arp"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("IP address       HW type     Flags       HW address            Mask     Device\n");
        file.write((impostorEntry + QLatin1Char('\n')).toLatin1());
        file.write("127.0.0.3        0x1         0x2         0c:0c:0c:00:00:01     *        eth0\n");
        file.close();

        // The impostor answers alone at first, with the station's MAC and an entry naming itself.
        FakeStation impostor, station;
        QVERIFY(startStation(impostor, "127.0.0.2", QStringLiteral("R2208"), QString::fromLatin1(kTargetMac)));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(impostor, table));
        QSignalSpy errors(wrapper.data(), &BaseDevice::report_error);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(device 127.0.0.2 of|no link-layer address known)"));
        QVERIFY(wrapper->connectDevice(QString::fromLatin1(kTargetMac)));
        QTRY_VERIFY(impostor.searchRequests().size() >= 4);
        QCOMPARE(impostor.connectionCount(), 0);
        QCOMPARE(wrapper->state(), 1);
        QCOMPARE(errors.size(), told ? 1 : 0);
        // The device told of is named by the link-layer address its frames carry.
        if (told)
            QVERIFY(errors.at(0).at(0).toString().contains(QStringLiteral("AA:00:00:00:00:09")));

        // The station itself comes up: it is linked to, and the impostor never is.
        QVERIFY(startStation(station, "127.0.0.3", QStringLiteral("R2208"), QString::fromLatin1(kTargetMac),
                             impostor.searchPort()));
        wrapper->setStationPort(station.port());
        QTRY_COMPARE(wrapper->state(), 2);
        QTRY_VERIFY(station.isConnected());
        QCOMPARE(impostor.connectionCount(), 0);
        QCOMPARE(errors.size(), told ? 1 : 0);

        // A lost link is searched again: the impostor, now at the station's port, is not taken
        // then either.
        QVERIFY(impostor.listen(QHostAddress(QStringLiteral("127.0.0.2")), station.port()));
        station.stopSearch();
        station.dropConnection();
        QTRY_VERIFY(impostor.searchRequests().size() >= 8);
        QCOMPARE(impostor.connectionCount(), 0);
        QVERIFY(wrapper->state() != 2);
    }

    // Two hosts answer for the station's MAC, and the neighbour table gives both that MAC (a
    // student's device set it): neither is taken silently. The teacher is told once; the one
    // linked last time (kept beside the MAC in r2208.conf) is taken, or none while neither is.
    void twoHostsAnsweringForTheStation_data()
    {
        QTest::addColumn<QString>("lastLinked");
        QTest::addColumn<QString>("linked");
        QTest::newRow("the second linked last time") << "127.0.0.3" << "127.0.0.3";
        QTest::newRow("the first linked last time") << "127.0.0.2" << "127.0.0.2";
        QTest::newRow("neither linked before") << QString() << QString();
    }
    void twoHostsAnsweringForTheStation()
    {
        QFETCH(QString, lastLinked);
        QFETCH(QString, linked);
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("arp"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("IP address       HW type     Flags       HW address            Mask     Device\n"
                   "127.0.0.2        0x1         0x2         0c:0c:0c:00:00:01     *        eth0\n"
                   "127.0.0.3        0x1         0x2         0c:0c:0c:00:00:01     *        eth0\n");
        file.close();
        {
            QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
            conf.setValue(QStringLiteral("device/addr"), QString::fromLatin1(kTargetMac));
            conf.setValue(QStringLiteral("device/addr_ip"), lastLinked);
        }
        const auto forget = qScopeGuard([this] {
            QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
            conf.remove(QStringLiteral("device/addr"));
            conf.remove(QStringLiteral("device/addr_ip"));
        });
        FakeStation one, two;
        QVERIFY(startStation(one, "127.0.0.2", QStringLiteral("R2208"), QString::fromLatin1(kTargetMac)));
        QVERIFY(startStation(two, "127.0.0.3", QStringLiteral("R2208"), QString::fromLatin1(kTargetMac),
                             one.searchPort(), one.port()));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(one, table));
        QSignalSpy errors(wrapper.data(), &BaseDevice::report_error);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^several devices answer for the station"));
        QVERIFY(wrapper->connectDevice(QString::fromLatin1(kTargetMac)));
        QTRY_COMPARE(errors.size(), 1);
        const QString told = errors.at(0).at(0).toString();
        QVERIFY2(told.contains(QStringLiteral("127.0.0.2")) && told.contains(QStringLiteral("127.0.0.3")),
                 qPrintable(told));
        if (linked.isEmpty()) {
            // The search goes on, neither is linked while both answer, and the teacher is told
            // once however many searches both answered.
            const int sent = mLog->count(kSent);
            QTRY_VERIFY(mLog->count(kSent) >= sent + 4);
            QCOMPARE(one.connectionCount() + two.connectionCount(), 0);
            QCOMPARE(wrapper->state(), 1);
            QCOMPARE(errors.size(), 1);
        } else {
            FakeStation &taken = linked == QLatin1String("127.0.0.2") ? one : two;
            FakeStation &other = linked == QLatin1String("127.0.0.2") ? two : one;
            QTRY_VERIFY(taken.isConnected());
            QCOMPARE(wrapper->state(), 2);
            QCOMPARE(other.connectionCount(), 0);
        }
        QCOMPARE(errors.size(), 1);

        // Once only one answers, it is linked and kept as the station's address.
        if (linked.isEmpty()) {
            one.stopSearch();
            QTRY_VERIFY(two.isConnected());
            QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
            QTRY_COMPARE(conf.value(QStringLiteral("device/addr_ip")).toString(), QStringLiteral("127.0.0.3"));
        }
    }

    // A station whose own address is taken over by forged ARP frames answers from that address
    // while the table gives it another device's link-layer address: the notice names that device,
    // never the station's address.
    void aTakenOverAddressIsNotNamedAsTheImpostor()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("arp"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("IP address       HW type     Flags       HW address            Mask     Device\n"
                   "127.0.0.3        0x1         0x2         aa:00:00:00:00:09     *        eth0\n");
        file.close();
        FakeStation station;
        QVERIFY(startStation(station, "127.0.0.3", QStringLiteral("R2208"), QString::fromLatin1(kTargetMac)));
        QScopedPointer<DynamicSocketWrapper> wrapper(wrapperFor(station, table));
        QSignalSpy errors(wrapper.data(), &BaseDevice::report_error);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^device 127.0.0.3 of link-layer address"));
        QVERIFY(wrapper->connectDevice(QString::fromLatin1(kTargetMac)));
        QTRY_COMPARE(errors.size(), 1);
        const QString told = errors.at(0).at(0).toString();
        QVERIFY2(!told.contains(QStringLiteral("127.0.0.3")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("AA:00:00:00:00:09")), qPrintable(told));
        QCOMPARE(station.connectionCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDynamicSocketWrapper)
#include "tst_dynamicsocketwrapper.moc"
