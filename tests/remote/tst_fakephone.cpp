// The fake-phone program against the real command server and discovery on loopback: what a
// person types reaches the route as the phone's request would, and the reply is printed.
#include "foundation/datadir.h"
#include "foundation/settings.h"
#include "remote/devicefindserver.h"
#include "remote/msgserver.h"
#include "shell/featureservices.h"
#include "shell/pcclass.h"
#include "signalrecorder.h"
#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtTest>

namespace {

// What one run of the program leaves behind. The exit code stays -1 when the program did not start
// or did not end in time, so a test's comparison with 0 or 2 fails without a separate check.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program with the event loop going, so the servers of this thread keep answering.
Run runFakePhone(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(FAKE_PHONE_PROGRAM), args);
    Run run;
    if (!process.waitForStarted(15000))
        return run;
    // The spy's wait keeps this thread's event loop turning. QProcess::waitForFinished would block
    // it, and the servers living in this thread could not answer the program. On a timeout the
    // QProcess destructor kills the program.
    QSignalSpy finished(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    if (!finished.wait(30000))
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class TestFakePhone : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<MsgServer> mServer;
    std::unique_ptr<SignalRecorder> mRecorder;
    QString mPort;

private Q_SLOTS:
    void initTestCase()
    {
        // QSignalSpy stores the arguments of finished as QVariants, which needs ExitStatus to be a
        // registered type.
        qRegisterMetaType<QProcess::ExitStatus>();
        mEnv = std::make_unique<TestEnv>();
        // The tests build their expected paths from mEnv->dataDir(), so the program-wide data
        // directory must already be that one.
        QCOMPARE(DataDir::instance()->path, mEnv->dataDir());
        mServer = std::make_unique<MsgServer>(FeatureServices::ofProgram().gate);
        mRecorder = std::make_unique<SignalRecorder>(mServer.get());
        mServer->setListenAddress(QHostAddress::LocalHost);
        // Port 0 lets the system pick a free port, and the probe closes before the server tries
        // it. The range gives the server other ports if this one is taken in between: with 40000
        // picked, it is set with 40000 and 40020.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 first = probe.serverPort();
        probe.close();
        mServer->setPortRange(first, quint16(first + 20));
        mServer->start();
        QVERIFY(mServer->boundPort() != 0);
        // Taken from the server and not from first, since it may have bound a later port of the
        // range.
        mPort = QString::number(mServer->boundPort());
    }
    void cleanupTestCase()
    {
        mServer.reset();
        mRecorder.reset();
        mEnv.reset();
    }
    void init()
    {
        // Runs before every data row as well. Signals still queued from earlier are delivered
        // first and then dropped, so that commands() counts just what its own request caused.
        SignalRecorder::deliverPosted();
        mRecorder->take();
    }

    void commands_data()
    {
        // The reply column is the start of the body, which must follow the blank line after the
        // headers directly. An empty signal column means that the route must emit nothing.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariantList>("signalArgs");
        QTest::newRow("get") << QStringList{"get", "/test_report", "respondents=12"}
                             << QByteArray("url:/test_report?respondents=12\nbody:")
                             << QByteArray("test_report") << QVariantList{12, 1};
        // The path is typed without its slash and still arrives as /play. In the echoed url the
        // value is percent-encoded as UTF-8, slashes included (/ becomes %2F), while the signal
        // carries it decoded and below the data directory, written here as <data>.
        QTest::newRow("get with a path, encoded as the phone does")
            << QStringList{"get", "play", "type=ppt", "filename=/files/ppt/第一课.pptx"}
            << QByteArray(
                   "url:/play?type=ppt&filename=%2Ffiles%2Fppt%2F%E7%AC%AC%E4%B8%80%E8%AF%BE.pptx\nbody:")
            << QByteArray("play") << QVariantList{"<data>/files/ppt/第一课.pptx", "ppt"};
        // The pairs travel in the body, so the url has no query. The signal's order differs from
        // the request's: teamId 3, rank 1, then totalScore 20 before currentScore 5, and
        // hasCompleted=2 arrives as true.
        QTest::newRow("post")
            << QStringList{"post",           "/group_result", "teamId=3",       "rank=1",
                           "currentScore=5", "totalScore=20", "hasCompleted=2", "type=x"}
            << QByteArray(
                   "url:/"
                   "group_result\nbody:teamId=3&rank=1&currentScore=5&totalScore=20&hasCompleted=2&type=x")
            << QByteArray("group_result") << QVariantList{3, 1, 20, 5, true, "x"};
        QTest::newRow("a route that replies")
            << QStringList{"get", "/fileSize", "filename=/files/none.pptx"} << QByteArray("{ \"size\":0 }")
            << QByteArray() << QVariantList();
    }
    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, signalArgs);
        const Run run = runFakePhone(QStringList{"--port", mPort} + args);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("HTTP/1.1 200 OK\r\n"), run.out.constData());
        QVERIFY2(run.out.contains("\r\n\r\n" + reply), run.out.constData());
        // The signals may still be queued when the program has ended; without this take() could
        // come back empty.
        SignalRecorder::deliverPosted();
        const QList<SignalRecorder::Emission> got = mRecorder->take();
        if (signal.isEmpty()) {
            QVERIFY(got.isEmpty());
            return;
        }
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().name, signal);
        // Puts the real data directory in place of <data>. Strings alone can hold the placeholder,
        // so numbers and the bool keep their type for the comparison.
        for (QVariant &arg : signalArgs) {
            if (arg.type() == QVariant::String)
                arg = arg.toString().replace(QLatin1String("<data>"), mEnv->dataDir());
        }
        QCOMPARE(got.first().args, signalArgs);
    }

    void upload()
    {
        QTemporaryDir dir;
        // The six bytes CR, LF, dash, P, K and NUL repeat to 70000 bytes, the last one being P
        // (69999 % 6 is 3). Code that looks for line ends or for a multipart delimiter, or that
        // stops at a NUL, would cut or change such a file.
        QByteArray bytes(70000, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char("\r\n-PK\0"[i % 6]);
        const QString file = dir.filePath(QStringLiteral("课件.pptx"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        // Closing writes out what QFile still buffers; the other process must find the whole file.
        out.close();
        const Run run = runFakePhone({"--port", mPort, "upload", "/files/ppt", file});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("url:/files/ppt\nbody:"), run.out.constData());
        QFile stored(mEnv->dataDir() + QStringLiteral("/files/ppt/课件.pptx"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), bytes);
    }

    void discovery()
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        const quint16 udpPort = probe.localPort();
        probe.close();
        // Declared before the finder that is built on it, so it is destroyed after it.
        PcClass pcClass(*Settings::instance());
        DeviceFindServer finder(pcClass);
        finder.setBindAddress(QHostAddress::LocalHost);
        finder.setBindPort(udpPort);
        finder.setServerPort(mServer->boundPort());
        // Called directly, so the finder binds in this thread and answers while runFakePhone()
        // waits. Address and ports are set before it, as the bind uses the first two and the
        // answer carries the third.
        finder.onSignalStart();
        const Run run = runFakePhone({"--udp-port", QString::number(udpPort), "discover"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("VESMAL:name="), run.out.constData());
        QVERIFY2(run.out.contains("&port=" + mPort.toLatin1()), run.out.constData());
    }

    // Nothing leaves the machine: any other address is refused before a byte is sent.
    void refusesOtherAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("documentation network") << "192.0.2.10";
        QTest::newRow("private network") << "10.0.0.5";
        QTest::newRow("broadcast") << "255.255.255.255";
        QTest::newRow("a host name") << "example.com";
    }
    void refusesOtherAddresses()
    {
        QFETCH(QString, host);
        // Both ways of sending are tried, the request to the command server and the discovery
        // datagram, as either could reach the network. The refusal is exit code 2 with the reason
        // on the error channel and nothing printed as a reply.
        for (const QStringList &command :
             {QStringList{"get", "/heartbeat", "type=active"}, QStringList{"discover"}}) {
            const Run run = runFakePhone(QStringList{"--host", host, "--port", mPort} + command);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains("only loopback addresses"), run.err.constData());
            QVERIFY(run.out.isEmpty());
        }
    }
};

// No widgets here: a QCoreApplication is enough for the sockets and the process, and the test
// needs no display.
QTEST_GUILESS_MAIN(TestFakePhone)
#include "tst_fakephone.moc"
