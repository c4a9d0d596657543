/*
 * Runs BluetoothWrapper's scan on a scripted stack that answers an inquiry by its length in units,
 * which lets a test give each pass of a scan its own devices. init() makes a fresh stack with four
 * named devices; a test then sets radios and results, starts a scan and compares the ordered lines
 * of a ScanLog. Tests that must act in the middle of a pass hold an inquiry, wait until it is
 * held, act and release it.
 */
#include "foundation/services.h"
#include "scriptedbluetoothstack.h"
#include "station/bluetoothwrapper.h"
#include "station/scanthread.h"
#include "testenv.h"

#include <QtTest>

namespace {

const QString kA = QStringLiteral("00:1a:7d:da:71:13");
const QString kB = QStringLiteral("00:1a:7d:da:71:14");
const QString kPhone = QStringLiteral("a4:c3:f0:85:12:9e");
const QString kC = QStringLiteral("00:1a:7d:da:71:15");

// The line expected for a device: "R2208-01" and kA give
// type=bluetooth&name=R2208-01&addr=00:1a:7d:da:71:13.
QString scanText(const QString &name, const QString &addr)
{
    return QStringLiteral("type=bluetooth&name=") + name + QStringLiteral("&addr=") + addr;
}

// The scan signals of a transport as one list of lines, in order.
class ScanLog : public QObject
{
public:
    // With this as context the lambdas run in the log's own thread, whichever thread emits, so
    // events needs no lock; the connections end with the log.
    explicit ScanLog(BaseDevice *device)
    {
        connect(device, &BaseDevice::device_scaned, this, [this](const QString &d) { events << d; });
        connect(device, &BaseDevice::device_scan_error, this,
                [this](const QString &e) { events << QStringLiteral("error: ") + e; });
        connect(device, &BaseDevice::device_scan_finished, this,
                [this] { events << QStringLiteral("finished"); });
    }
    QStringList events;
};

} // namespace

class TestBluetoothScan : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    std::shared_ptr<ScriptedBluetoothStack> mStack;

private Q_SLOTS:
    void initTestCase() { mEnv = new TestEnv(0); }
    void cleanupTestCase() { delete mEnv; }
    void init()
    {
        mStack = std::make_shared<ScriptedBluetoothStack>();
        mStack->setName(kA, QStringLiteral("R2208-01"));
        mStack->setName(kB, QStringLiteral("R2208-02"));
        mStack->setName(kPhone, QStringLiteral("Phone"));
        mStack->setName(kC, QStringLiteral("R4408-07"));
    }
    // A test that failed halfway may have left an inquiry held, which would block its scan thread,
    // so release() comes before the wait. The stack is let go only when no inquiry is running.
    void cleanup()
    {
        mStack->release();
        QTRY_COMPARE(mStack->runningInquiries(), 0);
        mStack.reset();
    }

    // The rows fit rounding to the nearest Bluetooth inquiry unit of 1.28 s: 3 / 1.28 = 2.34 gives
    // 2 and 5 / 1.28 = 3.91 gives 4. The first five results are also the lengths of the five
    // passes of a scan. Outside the range the value is held to 1 and 45.
    void inquiryLength_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("units");
        QTest::newRow("3 s") << 3.0 << 2;
        QTest::newRow("5 s") << 5.0 << 4;
        QTest::newRow("8 s") << 8.0 << 6;
        QTest::newRow("15 s") << 15.0 << 12;
        QTest::newRow("30 s") << 30.0 << 23;
        QTest::newRow("nothing is at least one unit") << 0.0 << 1;
        QTest::newRow("long is cut at 45 units") << 100.0 << 45;
    }
    void inquiryLength()
    {
        QFETCH(double, seconds);
        QFETCH(int, units);
        QCOMPARE(ScanThread::timeoutMultiplier(seconds), units);
    }

    // Pass 2 brings A and the phone. Pass 4 sees both again and adds only B, pass 6 has no result
    // set, pass 12 repeats B and pass 23 adds C. The lines must come in the order of first sight,
    // not in that of the addresses.
    void scanReportsEachDeviceOnceAsItIsSeen()
    {
        mStack->setRadios({0});
        mStack->setInquiryResult(2, {kA, kPhone});
        mStack->setInquiryResult(4, {kPhone, kB, kA});
        mStack->setInquiryResult(12, {kB});
        mStack->setInquiryResult(23, {kC});
        BluetoothWrapper w(mStack);
        ScanLog log(&w);
        const QStringList expected = {scanText("R2208-01", kA), scanText("Phone", kPhone),
                                      scanText("R2208-02", kB), scanText("R4408-07", kC), "finished"};
        w.startScan();
        QTRY_COMPARE(log.events, expected);
        QCOMPARE(mStack->inquiryUnits(), (QList<int>{2, 4, 6, 12, 23}));
        // A name is asked for once per device and scan.
        QCOMPARE(mStack->nameRequests(), (QStringList{kA, kPhone, kB, kC}));

        // The next scan reports them all again.
        log.events.clear();
        w.startScan();
        QTRY_COMPARE(log.events, expected);
    }

    // A device whose own name would rewrite its entry (another type, another address) is not
    // listed; the others are.
    void nameThatRewritesItsEntryIsNotListed()
    {
        // Put into the entry as it is, this name would give it two type and two addr fields, and a
        // reader could take the forged address for the phone's.
        mStack->setName(kPhone, QStringLiteral("R2208-09&type=bluetooth&addr=66:55:44:33:22:11"));
        mStack->setRadios({0});
        // The phone comes before A, so A's line also shows that leaving out one entry does not end
        // the pass.
        mStack->setInquiryResult(2, {kPhone, kA});
        BluetoothWrapper w(mStack);
        ScanLog log(&w);
        w.startScan();
        QTRY_COMPARE(log.events, (QStringList{scanText("R2208-01", kA), "finished"}));
    }

    // A ready radio runs all five passes, so two make 2 x 5 = 10 inquiries, and a radio that is
    // down adds none. A is in the results of two passes, which two radios double to four
    // sightings, yet it is listed once.
    void everyReadyRadioIsSearched_data()
    {
        QTest::addColumn<QList<int>>("radios");
        QTest::addColumn<QList<int>>("down");
        QTest::addColumn<int>("inquiries");
        QTest::newRow("one radio") << QList<int>{0} << QList<int>{} << 5;
        QTest::newRow("two radios") << QList<int>{0, 1} << QList<int>{} << 10;
        QTest::newRow("second radio down") << QList<int>{0, 1} << QList<int>{1} << 5;
        QTest::newRow("only radio down") << QList<int>{0} << QList<int>{0} << 0;
    }
    void everyReadyRadioIsSearched()
    {
        QFETCH(QList<int>, radios);
        QFETCH(QList<int>, down);
        QFETCH(int, inquiries);
        mStack->setRadios(radios, QSet<int>(down.begin(), down.end()));
        mStack->setInquiryResult(2, {kA});
        mStack->setInquiryResult(6, {kA});
        BluetoothWrapper w(mStack);
        ScanLog log(&w);
        w.startScan();
        // The scan has to end even when no radio is ready; the totals are final only after that.
        QTRY_VERIFY(log.events.contains("finished"));
        QCOMPARE(mStack->inquiryUnits().size(), inquiries);
        QCOMPARE(log.events.count(scanText("R2208-01", kA)), inquiries > 0 ? 1 : 0);
        QCOMPARE(log.events.last(), QStringLiteral("finished"));
    }

    void withoutARadioTheScanFailsAndEnds()
    {
        // The stack has no radios until a test sets them, so nothing more is needed for this case.
        BluetoothWrapper w(mStack);
        ScanLog log(&w);
        w.startScan();
        QTRY_COMPARE(log.events, (QStringList{"error: 本机未检测到蓝牙设备", "finished"}));
        QVERIFY(mStack->inquiryUnits().isEmpty());
    }

    void stoppedScanReportsNothingMore()
    {
        mStack->setRadios({0});
        mStack->setInquiryResult(2, {kA});
        mStack->setInquiryResult(4, {kB});
        // Makes the stop fall inside the second pass, when A is already listed and B is not yet.
        mStack->holdInquiry(4);
        BluetoothWrapper w(mStack);
        ScanLog log(&w);
        w.startScan();
        QVERIFY(mStack->waitUntilHeld(5000));
        // Being held in pass 4 does not mean that the line of pass 2 has arrived, so it is awaited
        // before the stop.
        QTRY_COMPARE(log.events, QStringList{scanText("R2208-01", kA)});
        w.stopScan();
        mStack->release();
        QTRY_COMPARE(mStack->runningInquiries(), 0);
        QTest::qWait(100);
        // Not the device of the pass that was running, not finished, and no further pass.
        QCOMPARE(log.events, QStringList{scanText("R2208-01", kA)});
        QCOMPARE(mStack->inquiryUnits(), (QList<int>{2, 4}));
    }

    void startWhileScanningReplacesTheScan()
    {
        mStack->setRadios({0});
        mStack->setInquiryResult(2, {kA});
        mStack->setInquiryResult(4, {kB});
        mStack->holdInquiry(4);
        BluetoothWrapper w(mStack);
        ScanLog log(&w);
        w.startScan();
        QVERIFY(mStack->waitUntilHeld(5000));
        QTRY_COMPARE(log.events, QStringList{scanText("R2208-01", kA)});
        w.startScan();
        QVERIFY(mStack->waitUntilHeld(5000));
        mStack->release();
        // The end of the new scan does not show that the replaced one's inquiry is over. The
        // running count is awaited too, so that a late line of the old scan would be in the list
        // when it is compared.
        QTRY_VERIFY(log.events.contains("finished"));
        QTRY_COMPARE(mStack->runningInquiries(), 0);
        QTest::qWait(100);
        // The first scan's A, then the new scan's A and B; one end.
        QCOMPARE(log.events, (QStringList{scanText("R2208-01", kA), scanText("R2208-01", kA),
                                          scanText("R2208-02", kB), "finished"}));
    }

    // At shutdown the station link goes with the program: its scan thread, running or stopped
    // and still inside a pass that cannot be cut short, is joined, not left running. (While the
    // program runs, destroying a busy transport does not wait: tst_bluetoothwrapper.)
    void shutdownJoinsTheScan_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("scan running") << false;
        QTest::newRow("scan stopped") << true;
    }
    void shutdownJoinsTheScan()
    {
        QFETCH(bool, stopFirst);
        mStack->setRadios({0});
        mStack->setInquiryResult(2, {kA});
        mStack->holdInquiry(2);
        auto *w = new BluetoothWrapper(mStack);
        w->startScan();
        QVERIFY(mStack->waitUntilHeld(5000));
        if (stopFirst)
            w->stopScan();
        // The pass ends a while after the destructor has begun to wait for it.
        std::shared_ptr<ScriptedBluetoothStack> stack = mStack;
        // The release has to come from another thread, as this one is blocked in the destructor
        // until the pass ends. The lambda keeps its own reference to the stack.
        QScopedPointer<QThread> releaser(QThread::create([stack] {
            QThread::msleep(300);
            stack->release();
        }));
        releaser->start();
        Services services;
        // Deleting w from within destroyAll() is what makes this a shutdown, in which the
        // destructor waits for the scan thread.
        services.atTeardown([w] { delete w; });
        services.destroyAll();
        // Checked without a retry: a destructor that did not join would get here well before the
        // release at 300 ms, with one inquiry still running.
        QCOMPARE(mStack->runningInquiries(), 0);
        QVERIFY(releaser->wait(5000));
    }
};

QTEST_GUILESS_MAIN(TestBluetoothScan)
#include "tst_bluetoothscan.moc"
