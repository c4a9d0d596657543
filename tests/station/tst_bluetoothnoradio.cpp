/*
 * Runs R2208Comunicator on the host's real Bluetooth stack and then, in the last test, the whole
 * answer program as a child process. initTestCase() skips every test when an adapter is present,
 * so the others can count on scans and connections failing. The in-process tests gather signals in
 * local lists and compare them in order; the last test looks for the same failure in the child's
 * output.
 */
#include "answerprocess.h"
#include "logcapture.h"
#include "platform/bluetoothstack.h"
#include "station/bluetoothwrapper.h"
#include "station/r2208comunicator.h"
#include "station/transportfactory.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <csignal>

// The host's own Bluetooth stack on a machine without a Bluetooth adapter: the station link
// says so and the program carries on.
class TestBluetoothNoRadio : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        if (BluetoothStack::system()->hasRadio())
            QSKIP("this machine has a Bluetooth adapter");
    }
    void cleanupTestCase() { delete mEnv; }

    void radioCheckSaysNo()
    {
        R2208Comunicator c(&TransportFactory::create);
        // Created after c, so the comparison covers only what the radio check itself logs: this
        // one line and nothing else.
        LogCapture capture;
        QVERIFY(!c.hasBluetoothRadio());
        QCOMPARE(capture.lines(), QStringList{"brfind: false"});
    }

    void scanReportsTheMissingRadio()
    {
        R2208Comunicator c(&TransportFactory::create);
        QStringList events;
        connect(&c, &R2208Comunicator::device_scan_error, this, [&](const QString &e) { events << e; });
        connect(&c, &R2208Comunicator::device_scan_finished, this, [&] { events << "finished"; });
        connect(&c, &R2208Comunicator::device_scaned, this, [&](const QString &d) { events << d; });
        c.startScan();
        QTRY_COMPARE(events, (QStringList{"本机未检测到蓝牙设备", "finished"}));
    }

    void connectFailsCleanly()
    {
        R2208Comunicator c(&TransportFactory::create);
        QList<int> states;
        connect(&c, &R2208Comunicator::connect_state_changed, this, [&](int s) { states << s; });
        if (c.connectDevice(QStringLiteral("00:1a:7d:da:71:13"))) {
            // A kernel with Bluetooth support but no adapter: the attempt runs and fails.
            QTRY_COMPARE_WITH_TIMEOUT(states, (QList<int>{1, 3}), 20000);
        } else {
            // False means that no attempt was begun; the wait gives a queued state signal time to
            // arrive before the list is checked as still empty.
            QTest::qWait(100);
            QVERIFY(states.isEmpty());
        }
        QVERIFY(!c.startSingleChoice());
        // Reports state 0 even when no attempt was begun, and does so before it returns:
        // states.last() needs a list that is not empty.
        c.disconnectDevice();
        QCOMPARE(states.last(), 0);
    }

    void programStartsAndGoesOn()
    {
        QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/type"), QStringLiteral("bluetooth"));
        conf.setValue(QStringLiteral("device/addr"), QStringLiteral("00:1a:7d:da:71:13"));
        // Puts the stored station on disk before the child starts. conf lives until the end of the
        // test, so its destructor would write too late.
        conf.sync();
        QTemporaryDir ipcDir;
        QProcessEnvironment env = AnswerProcess::environment(mEnv->appDir(), ipcDir.path());
        QProcess answer;
        answer.setProcessEnvironment(env);
        answer.setProcessChannelMode(QProcess::MergedChannels);
        answer.start(TestEnv::answerProgram(), QStringList());
        QVERIFY(answer.waitForStarted());

        // The stored station is tried a second after start; without a radio the attempt fails
        // (no Bluetooth socket at all, or no way to the station).
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Stops at either failure text, after 20 s or when the child ends. out grows over the
        // rounds, so a text split between two reads is still found.
        while (!out.contains("Create Socket Failed") &&
               !out.contains("BluetoothWrapper::onConnectState: 3") && clock.elapsed() < 20000 &&
               answer.state() == QProcess::Running) {
            answer.waitForReadyRead(100);
            out += answer.readAll();
        }
        QVERIFY2(out.contains("connectDevice: 00:1a:7d:da:71:13"), out.constData());
        QVERIFY2(out.contains("Create Socket Failed") || out.contains("BluetoothWrapper::onConnectState: 3"),
                 out.constData());
        QTest::qWait(500);
        QCOMPARE(answer.state(), QProcess::Running);

        ::kill(pid_t(answer.processId()), SIGTERM);
        QVERIFY(answer.waitForFinished(10000));
        // NormalExit rules out death by the signal itself, which QProcess reports as a crash: the
        // program has to handle SIGTERM and return 0.
        QCOMPARE(answer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(answer.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBluetoothNoRadio)
#include "tst_bluetoothnoradio.moc"
