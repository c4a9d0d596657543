/*
 * Drives a SocketWrapper against a FakeStation and checks the numbered states it reports, the
 * bytes it carries and the timing of its reconnects. A test writes the station's address to
 * r2208.conf, gives the wrapper the station's port and then follows the states that StateLog
 * collects. In these logs 1 comes with an attempt, 2 with a link, 3 with a failure that is
 * retried, and 0 with no link. The settings file belongs to the one TestEnv shared by the tests,
 * so net_ip stays as the last test left it and has to be written before each connect.
 */
#include "fakestation.h"
#include "statelog.h"
#include "station/socketwrapper.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestSocketWrapper : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;

    // An invalid QVariant removes the key, which makes "absent" a different case from an empty
    // string. The change is on disk once conf is destroyed at the end of this method, so a wrapper
    // that connects afterwards finds it.
    void setNetIp(const QVariant &value)
    {
        QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        if (value.isValid())
            conf.setValue(QStringLiteral("device/net_ip"), value);
        else
            conf.remove(QStringLiteral("device/net_ip"));
    }

    // A wrapper aimed at the station, with a reconnect interval short enough for a test.
    SocketWrapper *wrapperFor(const FakeStation &station, QObject *parent, int reconnectMs = 100)
    {
        setNetIp(station.address().toString());
        // With a null parent the caller owns the wrapper; the tests hold it in a QScopedPointer
        // declared after the station, so it goes first.
        auto *wrapper = new SocketWrapper(parent);
        wrapper->setStationPort(station.port());
        wrapper->setReconnectInterval(reconnectMs);
        return wrapper;
    }

private Q_SLOTS:
    void initTestCase() { mEnv = new TestEnv(0); }
    void cleanupTestCase() { delete mEnv; }

    void unsetAddressIsReported_data()
    {
        QTest::addColumn<QVariant>("netIp");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("blank") << QVariant(QStringLiteral("  "));
    }
    void unsetAddressIsReported()
    {
        QFETCH(QVariant, netIp);
        setNetIp(netIp);
        SocketWrapper wrapper;
        StateLog log(&wrapper);
        QSignalSpy errors(&wrapper, &BaseDevice::report_error);
        // Has to stand before the call that warns. QtTest also fails the test if this message
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, "no station address in device/net_ip");
        QVERIFY(!wrapper.connectDevice(QStringLiteral("ignored")));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("数据基站地址为空，请在设置中配置数据基站"));
        // A refused connect is told by the return value and report_error alone; the state neither
        // changes nor is announced.
        QVERIFY(log.states.isEmpty());
        QCOMPARE(wrapper.state(), 0);
    }

    void connectsSendsAndReceives()
    {
        FakeStation station;
        QVERIFY(station.listen());
        QScopedPointer<SocketWrapper> wrapper(wrapperFor(station, nullptr));
        StateLog log(wrapper.data());
        QSignalSpy received(wrapper.data(), &BaseDevice::received_data);

        // The literal is split because a hex escape takes every hex digit that follows: in
        // "\xFEaction" the "ac" would belong to the number.
        QVERIFY(!wrapper->send("\xFE"
                               "action:qa_end"));
        QVERIFY(wrapper->connectDevice(QString()));
        QTRY_COMPARE(wrapper->state(), 2);
        // A first connect reports 1 twice; a reconnect, as tested further down, reports it once.
        QCOMPARE(log.states, (QList<int>{1, 1, 2}));
        // The client side can be up before the station has accepted, and station.send() below
        // needs the accepted side.
        QTRY_VERIFY(station.isConnected());

        QVERIFY(wrapper->send("\xFE"
                              "action:attence_start"));
        // The station lists commands without the leading 0xFE. The qa_end refused earlier is not
        // in the list, so it was not queued for later.
        QTRY_COMPARE(station.commands(), QList<QByteArray>{"action:attence_start"});

        QVERIFY(station.send("action:qa_finish;#"));
        QTRY_VERIFY(!received.isEmpty());
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("action:qa_finish;#"));
    }

    void scanDoesNothing()
    {
        SocketWrapper wrapper;
        QSignalSpy finished(&wrapper, &BaseDevice::device_scan_finished);
        QSignalSpy scanned(&wrapper, &BaseDevice::device_scaned);
        QSignalSpy states(&wrapper, &BaseDevice::connect_state);
        wrapper.startScan();
        wrapper.stopScan();
        // Runs the event loop, so that a signal sent late from a timer or a queue would be seen
        // too.
        QTest::qWait(50);
        QVERIFY(finished.isEmpty() && scanned.isEmpty() && states.isEmpty());
    }

    void reconnectsThreeSecondsAfterTheStationDrops()
    {
        FakeStation station;
        QVERIFY(station.listen());
        setNetIp(station.address().toString());
        SocketWrapper wrapper; // the real 3000 ms reconnect
        wrapper.setStationPort(station.port());
        StateLog log(&wrapper);
        QVERIFY(wrapper.connectDevice(QString()));
        QTRY_COMPARE(wrapper.state(), 2);
        QTRY_VERIFY(station.isConnected());

        station.dropConnection();
        QTRY_COMPARE(wrapper.state(), 3);
        // The state is 3 at this point, so the last entry is the failure. The entry before it has
        // to be the 0 of the lost link, and the two after it the new attempt and the new link.
        const int failedAt = log.states.size() - 1;
        QCOMPARE(log.states.mid(failedAt - 1), (QList<int>{0, 3}));
        QTRY_COMPARE_WITH_TIMEOUT(wrapper.state(), 2, 10000);
        QCOMPARE(log.states.mid(failedAt), (QList<int>{3, 1, 2}));
        // Measured from the 3 to the next 1, so the time the connect itself takes is left out.
        // Five percent early on 3000 ms is 2850 ms, just above the lower bound.
        const qint64 delay = log.times.at(failedAt + 1) - log.times.at(failedAt);
        // Both times are the wrapper's own signals. Qt's coarse timers may fire up to 5 % early;
        // the upper bound leaves room for a loaded machine and still tells 3 s from two rounds.
        QVERIFY2(delay >= 2800 && delay < 5000, qPrintable(QString::number(delay)));
        QTRY_COMPARE(station.connectionCount(), 2);
    }

    void unreachableStationIsTriedAgain()
    {
        FakeStation station;
        QVERIFY(station.listen());
        // The port is copied into the wrapper here, while the station still listens on it.
        QScopedPointer<SocketWrapper> wrapper(wrapperFor(station, nullptr));
        station.stopListening(); // nothing listens on that port any more
        StateLog log(wrapper.data());
        QVERIFY(wrapper->connectDevice(QString()));
        // Three failures make seven entries: 1, 1, 3 for the first attempt, then 1, 3 for each of
        // the next two.
        QTRY_VERIFY(log.states.count(3) >= 3);
        QCOMPARE(log.states.mid(0, 7), (QList<int>{1, 1, 3, 1, 3, 1, 3}));

        // Once the station is back, the next attempt gets through.
        QVERIFY(station.listen(station.address(), wrapper->stationPort()));
        QTRY_COMPARE(wrapper->state(), 2);
    }

    void disconnectIsFinal()
    {
        FakeStation station;
        QVERIFY(station.listen());
        QScopedPointer<SocketWrapper> wrapper(wrapperFor(station, nullptr));
        StateLog log(wrapper.data());
        QVERIFY(wrapper->connectDevice(QString()));
        QTRY_COMPARE(wrapper->state(), 2);
        log.states.clear();

        wrapper->disconnectDevice();
        // Compared without waiting, so the three states have to be sent from within
        // disconnectDevice(). A dropped link gives 0, 3 as well; the closing 0 is what marks the
        // end.
        QCOMPARE(log.states, (QList<int>{0, 3, 0}));
        QTRY_VERIFY(!station.isConnected());
        QTest::qWait(400); // several reconnect intervals
        QCOMPARE(log.states, (QList<int>{0, 3, 0}));
        QCOMPARE(station.connectionCount(), 1);
        QVERIFY(!wrapper->send("\xFE"
                               "action:qa_end"));
    }

    void connectOnALiveLinkStartsAFreshOne()
    {
        FakeStation station;
        QVERIFY(station.listen());
        QScopedPointer<SocketWrapper> wrapper(wrapperFor(station, nullptr));
        QVERIFY(wrapper->connectDevice(QString()));
        QTRY_COMPARE(wrapper->state(), 2);
        QVERIFY(wrapper->connectDevice(QString()));
        // The count is awaited first, because state 2 could still be that of the old link.
        QTRY_COMPARE(station.connectionCount(), 2);
        QTRY_COMPARE(wrapper->state(), 2);
        QVERIFY(wrapper->send("\xFE"
                              "action:unlock_card"));
        QTRY_COMPARE(station.commands(), QList<QByteArray>{"action:unlock_card"});
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include has to
// follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSocketWrapper)
#include "tst_socketwrapper.moc"
