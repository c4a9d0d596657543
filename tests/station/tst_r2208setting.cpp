/*
 * Drives the station setup wizard from scan to finish and checks what the user sees and what the
 * wizard reports at each step. Scan results enter as key=value strings, become rows on the select
 * page, and the chosen row supplies the name and address that Next connects to and Finish emits.
 * Two tests run the real Bluetooth wrapper over a scripted stack; the other wizard tests emit the
 * device's signals by hand through a fake, and one test feeds the scan list alone. Order matters
 * in the wizard tests: show() starts the scan, a row must be selected before Next, and Next must
 * come before any connection state is played.
 */
#include "fakedevice.h"
#include "fakestation.h"
#include "foundation/progressbar.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "scriptedbluetoothstack.h"
#include "station/bluetoothwrapper.h"
#include "station/r2208comunicator.h"
#include "station/r2208connectpage.h"
#include "station/r2208selectpage.h"
#include "station/r2208setting.h"
#include "station/stationscanlist.h"
#include "testenv.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// kA and kB differ in the last digit alone, so telling them apart needs the whole address.
const QString kA = QStringLiteral("00:1a:7d:da:71:13");
const QString kB = QStringLiteral("00:1a:7d:da:71:14");
const QString kPhone = QStringLiteral("a4:c3:f0:85:12:9e");

// Builds a Bluetooth scan result, for example type=bluetooth&name=R2208-01&addr=00:1a:7d:da:71:13.
// Nothing is escaped, so a name holding & or = would break the format.
QString bt(const QString &name, const QString &addr)
{
    return QStringLiteral("type=bluetooth&name=") + name + QStringLiteral("&addr=") + addr;
}

// A network result carries both an ip and a mac. The row text shows both, but the mac is what the
// list returns as the station's address.
QString net(const QString &name, const QString &ip, const QString &mac)
{
    return QStringLiteral("type=DYNAMIC_NET&name=") + name + QStringLiteral("&ip=") + ip +
           QStringLiteral("&mac=") + mac;
}

// The select page's parts, as the teacher sees them.
struct SelectView
{
    // Finds the widgets by type, taking the first label, progress bar and list on the page, and
    // the scan button by its exact text. If that text changes, scan stays null and the tests that
    // use it crash instead of failing cleanly.
    explicit SelectView(QWizard *w)
    {
        auto *page = w->page(R2208Setting::SelectPage);
        status = page->findChild<QLabel *>();
        busy = page->findChild<ProgressBar *>();
        list = page->findChild<QListWidget *>();
        for (QPushButton *b : page->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("扫描"))
                scan = b;
        }
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    QLabel *status = nullptr;
    ProgressBar *busy = nullptr;
    QListWidget *list = nullptr;
    QPushButton *scan = nullptr;
};

// The cast is unchecked: it relies on the wizard having registered an R2208ConnectPage under the
// ConnectPage id.
QString connectStatus(QWizard *w)
{
    return static_cast<R2208ConnectPage *>(w->page(R2208Setting::ConnectPage))->statusText();
}

} // namespace

// Qt Test runs the private slots as tests and calls one ending in _data first to supply the rows
// for its namesake.
class TestR2208Setting : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    // Null until a communicator calls the factory below, then points at the newest device. The
    // device is created with the parent it is handed, so the test does not delete it.
    FakeDevice *mDevice = nullptr;

    // A communicator whose transport is a FakeDevice the test drives.
    R2208Comunicator *fakeCommunicator()
    {
        // The caller owns the communicator. The factory captures this, so the communicator must
        // not outlive the test object.
        return new R2208Comunicator([this](const QString &type, QObject *parent) {
            mDevice = new FakeDevice(type, parent);
            return mDevice;
        });
    }

private Q_SLOTS:
    void initTestCase() { mEnv = new TestEnv(0); }
    void cleanupTestCase() { delete mEnv; }

    void scanListRows_data()
    {
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("station") << QStringList{bt("R2208-01", kA)} << QStringList{"R2208-01   " + kA}
                                 << QStringList{kA};
        // The name decides, not the address: R4408x passes with an extra letter after the model,
        // even on the phone's address.
        QTest::newRow("the three models")
            << QStringList{bt("R2208-01", kA), bt("R3308", kB), bt("R4408x", kPhone)}
            << QStringList{"R2208-01   " + kA, "R3308   " + kB, "R4408x   " + kPhone}
            << QStringList{kA, kB, kPhone};
        // Name matching is case-sensitive and does not trim: r2208-01 and a leading space are both
        // refused, as is an empty name.
        QTest::newRow("other devices left out")
            << QStringList{bt("Phone", kPhone), bt("r2208-01", kA), bt(" R2208", kB), bt("", kA)}
            << QStringList{} << QStringList{};
        // The second result for kA is dropped although its name differs, so the first name seen
        // stays in the row.
        QTest::newRow("one row per station")
            << QStringList{bt("R2208-01", kA), bt("R2208-renamed", kA), bt("R2208-02", kB)}
            << QStringList{"R2208-01   " + kA, "R2208-02   " + kB} << QStringList{kA, kB};
        QTest::newRow("network station")
            << QStringList{net("S1", "127.0.0.5", "00:0c:29:aa:bb:cc")}
            << QStringList{"S1   127.0.0.5 00:0c:29:aa:bb:cc"} << QStringList{"00:0c:29:aa:bb:cc"};
        // Here neither the model check nor the duplicate check applies: Box gets a row, and m1
        // reported twice gives two rows.
        QTest::newRow("network results are not filtered")
            << QStringList{net("S1", "127.0.0.5", "m1"), net("S1", "127.0.0.5", "m1"),
                           net("Box", "127.0.0.6", "m2")}
            << QStringList{"S1   127.0.0.5 m1", "S1   127.0.0.5 m1", "Box   127.0.0.6 m2"}
            << QStringList{"m1", "m1", "m2"};
        // The type must match exactly. A missing type or a capital B in Bluetooth drops the result
        // even though the name is a valid model.
        QTest::newRow("other types ignored")
            << QStringList{"type=USB&name=R2208&addr=x", "name=R2208&addr=" + kA,
                           "type=Bluetooth&name=R2208&addr=y"}
            << QStringList{} << QStringList{};
    }
    void scanListRows()
    {
        QFETCH(QStringList, results);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, addresses);
        StationScanList list;
        QStringList seen;
        for (const QString &r : results) {
            // An empty string from add() means the result was refused and must not become a row.
            const QString row = list.add(r);
            if (!row.isEmpty())
                seen << row;
        }
        QCOMPARE(seen, rows);
        // Refused results may not take up a slot, or row i on the page would no longer match
        // address(i).
        QCOMPARE(list.size(), rows.size());
        for (int i = 0; i < addresses.size(); ++i)
            QCOMPARE(list.address(i), addresses.at(i));
        list.clear();
        QCOMPARE(list.size(), 0);
        QVERIFY(!list.contains(0));
    }

    // The whole way over the Bluetooth transport: scan, choose, connect, finish.
    void chooseConnectAndFinish()
    {
        auto stack = std::make_shared<ScriptedBluetoothStack>();
        stack->setRadios({0});
        stack->setName(kA, QStringLiteral("R2208-01"));
        stack->setName(kB, QStringLiteral("R3308-02"));
        stack->setName(kPhone, QStringLiteral("Phone"));
        // kA turns up in both results and kPhone in this one, yet two rows are expected below, so
        // filtering and duplicate removal are also checked over the real transport.
        stack->setInquiryResult(2, {kA, kPhone});
        stack->setInquiryResult(4, {kB, kA});
        // Keeps the scan from ending until release() is called, so the checks made during scanning
        // cannot race with its finish.
        stack->holdInquiry(6);
        FakeStation station;
        QVERIFY(station.listen());
        // The station has to be listening already, because its port is handed to the stack here.
        stack->addStation(kA, station.port());
        R2208Comunicator c([stack](const QString &, QObject *parent) {
            auto *w = new BluetoothWrapper(stack, parent);
            w->setReceiveTiming(50, 10);
            return w;
        });

        // The wizard deletes itself after closing; QPointer turns null at that moment, which lets
        // the test see the deletion without touching freed memory.
        QPointer<R2208Setting> w = new R2208Setting(c);
        QSignalSpy setted(w.data(), &R2208Setting::device_setted);
        QCOMPARE(w->windowTitle(), QStringLiteral("数据基站配置向导"));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        w->show();
        SelectView view(w);
        QCOMPARE(w->currentId(), int(R2208Setting::SelectPage));
        QCOMPARE(w->currentPage()->title(), QStringLiteral("数据基站选择"));

        // Scanning: rows appear while the scan runs.
        QCOMPARE(view.status->text(), QStringLiteral("正在扫描数据基站，请稍候"));
        QVERIFY(!view.scan->isEnabled());
        QVERIFY(view.busy->isTurning());
        QVERIFY(view.busy->isVisible());
        QTRY_COMPARE(view.rows(), (QStringList{"R2208-01   " + kA, "R3308-02   " + kB}));
        // Rows alone do not end the scan, so the button is still disabled with both stations
        // listed.
        QVERIFY(!view.scan->isEnabled());
        stack->release();
        QTRY_COMPARE(view.status->text(), QStringLiteral("扫描完成，请选择数据基站"));
        QVERIFY(view.scan->isEnabled());
        QVERIFY(!view.busy->isTurning());
        QVERIFY(!view.busy->isVisible());

        // Next only once a station is chosen.
        QVERIFY(!w->button(QWizard::NextButton)->isEnabled());
        view.list->setCurrentRow(0);
        QVERIFY(w->button(QWizard::NextButton)->isEnabled());
        // The wizard fields carry the choice from the select page, so they must follow the
        // selected row.
        QCOMPARE(w->field("device.addr").toString(), kA);
        QCOMPARE(w->field("device.name").toString(), QStringLiteral("R2208-01"));

        w->button(QWizard::NextButton)->click();
        QCOMPARE(w->currentId(), int(R2208Setting::ConnectPage));
        // Checked without waiting: the page shows this text on entry, and once the event loop runs
        // the success text may replace it.
        QCOMPARE(connectStatus(w), QStringLiteral("正在连接终端: R2208-01"));
        QTRY_COMPARE(connectStatus(w), QStringLiteral("连接成功，请点击完成"));
        // The wizard can report success before the station's end has noticed the connection, so
        // wait for it before sending.
        QTRY_VERIFY(station.isConnected());
        station.send(FakeStation::report(QStringLiteral("action:terminal_id_ack;data:tid=T-1")));
        QTRY_COMPARE(connectStatus(w), QStringLiteral("已获取终端ID，请点击完成"));
        // Neither the connection nor the terminal ID makes the wizard report the station; that
        // waits for Finish.
        QVERIFY(setted.isEmpty());

        LogCapture capture;
        QVERIFY(w->button(QWizard::FinishButton)->isEnabled());
        w->button(QWizard::FinishButton)->click();
        QCOMPARE(setted.size(), 1);
        QCOMPARE(setted.at(0), (QList<QVariant>{QStringLiteral("R2208-01"), kA}));
        QVERIFY(capture.contains(QStringLiteral("set device name: R2208-01")));
        // Deletion on close is deferred to the event loop, so this has to wait, while the signal
        // above is already counted when click() returns.
        QTRY_VERIFY(w.isNull());
        // The link made by the wizard stays.
        QCOMPARE(c.connectState(), 2);
        c.disconnectDevice();
        // Let the inquiries run out before the local objects they depend on are destroyed.
        QTRY_COMPARE(stack->runningInquiries(), 0);
    }

    void connectOutcomes_data()
    {
        // starts is what the device answers to the connect call, states are the changes played
        // afterwards in order, and status is the text expected after the last one.
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("status");
        // A refused start has its own shorter text, without the advice to choose again that
        // follows state 3.
        QTest::newRow("cannot start") << false << QList<int>{} << "连接失败";
        QTest::newRow("attempt fails") << true << QList<int>{1, 3} << "连接失败，请重新选择终端";
        // A failure is not final: after 1 and 3, a new 1 and 2 replace the failure text with
        // success.
        QTest::newRow("retry succeeds") << true << QList<int>{1, 3, 1, 2} << "连接成功，请点击完成";
        QTest::newRow("still connecting") << true << QList<int>{1} << "正在连接终端: Box";
        // Going from 2 to 0 leaves the success text in place.
        QTest::newRow("link closes") << true << QList<int>{1, 2, 0} << "连接成功，请点击完成";
    }
    void connectOutcomes()
    {
        QFETCH(bool, starts);
        QFETCH(QList<int>, states);
        QFETCH(QString, status);
        QScopedPointer<R2208Comunicator> c(fakeCommunicator());
        QPointer<R2208Setting> w = new R2208Setting(*c);
        w->show();
        // The signal is emitted directly in the test's thread, so the row exists by the next line
        // and no waiting is needed.
        Q_EMIT mDevice->device_scaned(net("Box", "127.0.0.9", "m9"));
        SelectView(w).list->setCurrentRow(0);
        // Must be set before Next, because entering the connect page makes the connect call.
        mDevice->setConnectResult(starts);
        w->button(QWizard::NextButton)->click();
        // The wizard drops whatever link there was and connects the chosen station.
        QCOMPARE(mDevice->disconnectCalls(), 1);
        // The station is addressed by its mac, m9, not by the ip.
        QCOMPARE(mDevice->connectCalls(), QStringList{"m9"});
        for (int s : states)
            mDevice->changeState(s);
        QCOMPARE(connectStatus(w), status);
        // Finish whatever came of it.
        QVERIFY(w->button(QWizard::FinishButton)->isEnabled());
        QSignalSpy setted(w.data(), &R2208Setting::device_setted);
        w->button(QWizard::FinishButton)->click();
        QCOMPARE(setted.size(), 1);
        QCOMPARE(setted.at(0), (QList<QVariant>{QStringLiteral("Box"), QStringLiteral("m9")}));
        QTRY_VERIFY(w.isNull());
    }

    void closingStoresNothing()
    {
        QScopedPointer<R2208Comunicator> c(fakeCommunicator());
        QPointer<R2208Setting> w = new R2208Setting(*c);
        QSignalSpy setted(w.data(), &R2208Setting::device_setted);
        w->show();
        QCOMPARE(mDevice->scanStarts(), 1);
        Q_EMIT mDevice->device_scaned(bt("R2208-01", kA));
        // A row is chosen first, so the empty spy below proves that a selection alone is not
        // reported.
        SelectView(w).list->setCurrentRow(0);
        QVERIFY(w->close());
        QTRY_VERIFY(w.isNull());
        QVERIFY(setted.isEmpty());
        // The scan is stopped with the page.
        QCOMPARE(mDevice->scanStops(), 1);
        QVERIFY(mDevice->connectCalls().isEmpty());
    }

    void scanErrorIsShownAndTheScanEnds()
    {
        // Must exist before show(), which starts the scan that raises the error box.
        MessageBoxWatcher boxes;
        auto stack = std::make_shared<ScriptedBluetoothStack>(); // no radio
        R2208Comunicator c(
            [stack](const QString &, QObject *parent) { return new BluetoothWrapper(stack, parent); });
        QPointer<R2208Setting> w = new R2208Setting(c);
        w->show();
        SelectView view(w);
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.last().title, QStringLiteral("错误"));
        QCOMPARE(boxes.last().message, QStringLiteral("本机未检测到蓝牙设备"));
        QCOMPARE(boxes.last().icon, QMessageBox::Critical);
        QVERIFY(boxes.last().autoTimeout);
        // A scan that fails ends with the same text as one that finishes, and leaves the scan
        // button usable for another try.
        QTRY_COMPARE(view.status->text(), QStringLiteral("扫描完成，请选择数据基站"));
        QVERIFY(view.scan->isEnabled());
        QVERIFY(view.rows().isEmpty());
        // The wizard is not closed here, so it does not delete itself. It goes before the
        // communicator it works on.
        delete w;
    }

    void newScanStartsAFreshList()
    {
        QScopedPointer<R2208Comunicator> c(fakeCommunicator());
        QPointer<R2208Setting> w = new R2208Setting(*c);
        w->show();
        SelectView view(w);
        Q_EMIT mDevice->device_scaned(net("S1", "127.0.0.5", "m1"));
        Q_EMIT mDevice->device_scan_finished();
        view.list->setCurrentRow(0);
        QVERIFY(w->button(QWizard::NextButton)->isEnabled());

        view.scan->click();
        QCOMPARE(mDevice->scanStarts(), 2);
        QVERIFY(view.rows().isEmpty());
        // Clearing the list must also clear the choice; otherwise Next would go on with m1 from
        // the earlier scan.
        QVERIFY(!w->button(QWizard::NextButton)->isEnabled());
        QVERIFY(w->field("device.addr").toString().isEmpty());
        Q_EMIT mDevice->device_scaned(net("S1", "127.0.0.5", "m1"));
        // Network results are not checked for duplicates, so a row left over from the first scan
        // would show up here as a second one.
        QCOMPARE(view.rows(), QStringList{"S1   127.0.0.5 m1"});
        delete w;
    }

    void backDoesNotScanAgain()
    {
        QScopedPointer<R2208Comunicator> c(fakeCommunicator());
        QPointer<R2208Setting> w = new R2208Setting(*c);
        w->show();
        SelectView view(w);
        Q_EMIT mDevice->device_scaned(bt("R2208-01", kA));
        view.list->setCurrentRow(0);
        // Next while the scan still runs: it is stopped, and says no more.
        w->button(QWizard::NextButton)->click();
        QCOMPARE(mDevice->scanStops(), 1);
        w->button(QWizard::BackButton)->click();
        QCOMPARE(w->currentId(), int(R2208Setting::SelectPage));
        // Still the one scan begun by show(): going back keeps the old rows instead of searching
        // again.
        QCOMPARE(mDevice->scanStarts(), 1);
        QCOMPARE(view.rows(), QStringList{"R2208-01   " + kA});
        // The teacher can scan again.
        QVERIFY(view.scan->isEnabled());
        QVERIFY(!view.busy->isVisible());
        view.scan->click();
        QCOMPARE(mDevice->scanStarts(), 2);
        delete w;
    }
};

// Supplies a main() with a QApplication, which the wizard's widgets need. The moc include follows
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestR2208Setting)
#include "tst_r2208setting.moc"
