#include "foundation/singleinstancelock.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kStartMs = 30000;

// One running Answer, its output collected line by line.
class Instance
{
public:
    Instance(const QProcessEnvironment &env, const QStringList &args = {})
    {
        mProcess.setProcessEnvironment(env);
        mProcess.setProcessChannelMode(QProcess::MergedChannels);
        mProcess.start(TestEnv::answerProgram(), args);
    }
    ~Instance()
    {
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }
    // Waits until a line containing text has been printed. Starting the program takes seconds on
    // a loaded machine; the wait ends as soon as the line is there.
    bool waitFor(const QString &text, int timeoutMs = kStartMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output().contains(text)) {
            if (timer.elapsed() > timeoutMs || (mProcess.state() == QProcess::NotRunning && !read()))
                return output().contains(text);
            mProcess.waitForReadyRead(100);
            read();
        }
        return true;
    }
    QString output()
    {
        read();
        return QString::fromUtf8(mOutput);
    }
    QProcess &process() { return mProcess; }
    void signal(int signo) { ::kill(pid_t(mProcess.processId()), signo); }

private:
    bool read()
    {
        const QByteArray more = mProcess.readAll();
        mOutput += more;
        return !more.isEmpty();
    }
    QProcess mProcess;
    QByteArray mOutput;
};

QString writtenHandle(const QString &output)
{
    const QRegularExpression re(QStringLiteral("write hwnd: ([0-9a-f]+)"));
    return re.match(output).captured(1);
}

// Whether the process has created a shared memory segment that still exists. A restart logs
// nothing when it becomes the owner; the segment it creates is the moment it does.
bool hasSegmentCreatedBy(qint64 pid)
{
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // key shmid perms size cpid ...
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() > 4 && fields.at(4).toLongLong() == pid)
            return true;
    }
    return false;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    QTemporaryDir mIpcDir;
    QProcessEnvironment mProcessEnv;

    static QString uniqueKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        // The system-wide names hang off key files in the temporary folder: a folder of our own
        // keeps these runs apart from a real instance and from parallel tests.
        mProcessEnv = QProcessEnvironment::systemEnvironment();
        mProcessEnv.insert(QStringLiteral("TMPDIR"), mIpcDir.path());
        mProcessEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        mProcessEnv.insert(QStringLiteral("ANSWER_APP_DIR"), mEnv->appDir());
        QVERIFY(QFileInfo(TestEnv::answerProgram()).isExecutable());
    }
    void cleanupTestCase() { delete mEnv; }

    void ownerThenSecondStartReadsTheHandle()
    {
        const QString sem = uniqueKey(), mem = uniqueKey();
        SingleInstanceLock owner(sem, mem);
        QCOMPARE(owner.start(), SingleInstanceLock::Owner);
        QVERIFY(owner.writeWindowId(0x3a00007));
        SingleInstanceLock second(sem, mem);
        QCOMPARE(second.start(), SingleInstanceLock::SecondStart);
        QVERIFY(!second.isAttached());
        QCOMPARE(owner.readWindowId(), quint32(0x3a00007));
        owner.detach();
        SingleInstanceLock third(sem, mem);
        QCOMPARE(third.start(), SingleInstanceLock::Owner);
    }

    void restartGivesUpAtItsBound()
    {
        const QString sem = uniqueKey(), mem = uniqueKey();
        SingleInstanceLock owner(sem, mem);
        QCOMPARE(owner.start(), SingleInstanceLock::Owner);
        SingleInstanceLock restart(sem, mem);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(restart.restart(50, 400), SingleInstanceLock::GaveUp);
        QVERIFY(timer.elapsed() >= 400 && timer.elapsed() < 3000);
        // While a restart waits, the semaphore is free: a plain start is answered at once.
        SingleInstanceLock plain(sem, mem);
        QCOMPARE(plain.start(), SingleInstanceLock::SecondStart);
        owner.detach();
        QCOMPARE(restart.restart(50, 400), SingleInstanceLock::Owner);
    }

    void secondPlainStartExitsAtOnce()
    {
        Instance first(mProcessEnv);
        QVERIFY2(first.waitFor(QStringLiteral("write hwnd: ")), qPrintable(first.output()));
        const QString handle = writtenHandle(first.output());
        QVERIFY(!handle.isEmpty());

        Instance second(mProcessEnv);
        QVERIFY(second.process().waitForFinished(kStartMs));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        const QString out = second.output();
        for (const QString &line :
             {QStringLiteral("create mem failed"), QStringLiteral("attach mem success"),
              QStringLiteral("lock mem success"), QStringLiteral("read hwnd: ") + handle})
            QVERIFY2(out.contains(line), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("load qt_zh_CN.qm")));
        QCOMPARE(first.process().state(), QProcess::Running);

        first.signal(SIGTERM);
        QVERIFY(first.process().waitForFinished(10000));
        QCOMPARE(first.process().exitCode(), 0);
    }

    void restartTakesOverAfterTheOldInstanceExits()
    {
        Instance first(mProcessEnv);
        QVERIFY(first.waitFor(QStringLiteral("write hwnd: ")));
        Instance restarted(mProcessEnv, {QStringLiteral("-r")});
        QVERIFY(restarted.process().waitForStarted());
        const qint64 pid = restarted.process().processId();
        QTest::qWait(3000);
        QVERIFY(!hasSegmentCreatedBy(pid));
        QVERIFY(!restarted.output().contains(QStringLiteral("write hwnd: ")));

        first.signal(SIGTERM);
        QVERIFY(first.process().waitForFinished(10000));
        QElapsedTimer sinceExit;
        sinceExit.start();
        // Taking over is timed where it happens, by the segment the restart creates: its windows
        // come up afterwards, which on a loaded machine takes seconds more.
        QVERIFY(QTest::qWaitFor([pid] { return hasSegmentCreatedBy(pid); }, 10000));
        const qint64 tookOver = sinceExit.elapsed();
        qInfo() << "restart took over" << tookOver << "ms after the old instance exited";
        // It tries every 2 s; the rest is room for a loaded machine.
        QVERIFY2(tookOver < 3500, qPrintable(QString::number(tookOver)));
        QVERIFY2(restarted.waitFor(QStringLiteral("write hwnd: ")), qPrintable(restarted.output()));
        restarted.signal(SIGTERM);
        QVERIFY(restarted.process().waitForFinished(10000));
    }

    void segmentOfAKilledInstanceBlocksNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("plain start") << QStringList{};
        QTest::newRow("restart") << QStringList{QStringLiteral("-r")};
    }
    void segmentOfAKilledInstanceBlocksNothing()
    {
        QFETCH(QStringList, args);
        {
            Instance crashed(mProcessEnv);
            QVERIFY(crashed.waitFor(QStringLiteral("write hwnd: ")));
            crashed.signal(SIGKILL);
            QVERIFY(crashed.process().waitForFinished(5000));
        }
        Instance next(mProcessEnv, args);
        QVERIFY2(next.waitFor(QStringLiteral("write hwnd: ")), qPrintable(next.output()));
        next.signal(SIGTERM);
        QVERIFY(next.process().waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
