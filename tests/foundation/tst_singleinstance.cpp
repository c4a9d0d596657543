#include "answerprocess.h"
#include "foundation/singleinstancelock.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <pwd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStartMs = AnswerProcess::kStartMs;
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

// The owners (uids) of the live segments that the process created.
QList<uint> segmentOwnersOf(qint64 pid)
{
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    QList<uint> owners;
    if (!table.open(QIODevice::ReadOnly))
        return owners;
    // key shmid perms size cpid lpid nattch uid ...
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() > 7 && fields.at(4).toLongLong() == pid)
            owners << fields.at(7).toUInt();
    }
    return owners;
}

// A folder that another user may use: the test runs as root, the folder is handed to them.
bool giveTo(const QString &path, uid_t uid, gid_t gid)
{
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

// Waits until no process is attached to the program's segments in `ipcDir` any more. A killed
// process lets go of its segment only once the kernel has torn down its memory, which may come a
// moment after its exit was reported; until then its segment is not stale but in use.
bool waitUntilSegmentsUnused(const QString &ipcDir, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList files = QDir(ipcDir).entryList({QStringLiteral("qipc_sharedmemory_*")}, QDir::Files);
    for (;;) {
        bool inUse = false;
        for (const QString &name : files) {
            const key_t key = ftok(QFile::encodeName(ipcDir + QLatin1Char('/') + name).constData(), 'Q');
            const int id = key == -1 ? -1 : shmget(key, 0, 0400);
            struct shmid_ds info;
            if (id != -1 && shmctl(id, IPC_STAT, &info) == 0 && info.shm_nattch > 0)
                inUse = true;
        }
        if (!inUse)
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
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
        AnswerProcess first(mProcessEnv);
        QVERIFY2(first.waitFor(QStringLiteral("write hwnd: ")), qPrintable(first.output()));
        const QString handle = writtenHandle(first.output());
        QVERIFY(!handle.isEmpty());

        AnswerProcess second(mProcessEnv);
        QVERIFY(second.process().waitForFinished(kStartMs));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        const QString out = second.output();
        // The reason it did not become the owner is logged with the handshake.
        for (const QString &line : {QStringLiteral("create mem failed"),
                                    QStringLiteral("not the owner: QSharedMemory::create: already exists"),
                                    QStringLiteral("attach mem success"), QStringLiteral("lock mem success"),
                                    QStringLiteral("read hwnd: ") + handle})
            QVERIFY2(out.contains(line), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("load qt_zh_CN.qm")));
        QCOMPARE(first.process().state(), QProcess::Running);

        first.signal(SIGTERM);
        QVERIFY(first.process().waitForFinished(10000));
        QCOMPARE(first.process().exitCode(), 0);
    }

    void namesCarryTheUserId()
    {
        const QString uid = QString::number(::getuid());
        QCOMPARE(SingleInstanceLock::userKey(QStringLiteral("AnswerSystemObject")),
                 QStringLiteral("AnswerSystemObject_") + uid);
    }

    // One instance per user, not per machine: with root's instance running, nobody's first start
    // owns an instance of its own at once (it used to find root's owner-only segment and exit
    // without a window), and each user's second start still hands over to that user's first.
    void eachUserOwnsTheirOwnInstance()
    {
        if (::getuid() != 0)
            QSKIP("starting an instance as another user needs root");
        const struct passwd *nobody = ::getpwnam("nobody");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (!nobody || setpriv.isEmpty())
            QSKIP("needs the user nobody and setpriv");
        const QStringList asNobody = {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                      QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                      QStringLiteral("--clear-groups"), TestEnv::answerProgram()};
        // A build under a folder that only root may enter (root's home) cannot run as nobody.
        QProcess probe;
        probe.start(setpriv, asNobody.mid(0, 3) + QStringList{QStringLiteral("test"), QStringLiteral("-x"),
                                                              TestEnv::answerProgram()});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            QSKIP("nobody cannot run the build's Answer");

        // Key files of both users in one folder, as in the shared /tmp of a real machine; nobody
        // has an application and data directory of its own.
        QTemporaryDir ipc, nobodyApp, nobodyData;
        QVERIFY(::chmod(QFile::encodeName(ipc.path()).constData(), 01777) == 0);
        QSettings(nobodyApp.path() + QStringLiteral("/log_setting.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("log/level"), 0);
        QSettings(nobodyApp.path() + QStringLiteral("/local_setting.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("data/dir"), nobodyData.path());
        for (const QString &path :
             {nobodyApp.path(), nobodyData.path(), nobodyApp.path() + QStringLiteral("/log_setting.ini"),
              nobodyApp.path() + QStringLiteral("/local_setting.ini")})
            QVERIFY2(giveTo(path, nobody->pw_uid, nobody->pw_gid), qPrintable(path));

        QProcessEnvironment rootEnv = mProcessEnv;
        rootEnv.insert(QStringLiteral("TMPDIR"), ipc.path());
        QProcessEnvironment nobodyEnv = rootEnv;
        nobodyEnv.insert(QStringLiteral("ANSWER_APP_DIR"), nobodyApp.path());
        nobodyEnv.insert(QStringLiteral("HOME"), nobodyData.path());

        AnswerProcess rootFirst(rootEnv);
        QVERIFY2(rootFirst.waitFor(QStringLiteral("write hwnd: ")), qPrintable(rootFirst.output()));
        AnswerProcess nobodyFirst(nobodyEnv, setpriv, asNobody);
        QVERIFY2(nobodyFirst.waitFor(QStringLiteral("write hwnd: ")), qPrintable(nobodyFirst.output()));
        QVERIFY(!nobodyFirst.output().contains(QStringLiteral("create mem failed")));
        QCOMPARE(segmentOwnersOf(rootFirst.pid()), QList<uint>{0});
        QCOMPARE(segmentOwnersOf(nobodyFirst.pid()), QList<uint>{nobody->pw_uid});

        struct Second
        {
            const char *user;
            AnswerProcess &first;
            QProcessEnvironment env;
            QString program;
            QStringList args;
        };
        for (const Second &s : {Second{"root", rootFirst, rootEnv, TestEnv::answerProgram(), {}},
                                Second{"nobody", nobodyFirst, nobodyEnv, setpriv, asNobody}}) {
            AnswerProcess second(s.env, s.program, s.args);
            QVERIFY(second.process().waitForFinished(kStartMs));
            QCOMPARE(second.process().exitCode(), 0);
            const QString out = second.output();
            QVERIFY2(out.contains(QStringLiteral("read hwnd: ") + writtenHandle(s.first.output())),
                     qPrintable(QLatin1String(s.user) + QLatin1Char('\n') + out));
            QVERIFY2(!out.contains(QStringLiteral("write hwnd: ")), s.user);
            QCOMPARE(s.first.process().state(), QProcess::Running);
        }

        for (AnswerProcess *first : {&rootFirst, &nobodyFirst}) {
            first->signal(SIGTERM);
            QVERIFY(first->process().waitForFinished(10000));
            QCOMPARE(first->process().exitCode(), 0);
        }
    }

    void restartTakesOverAfterTheOldInstanceExits()
    {
        AnswerProcess first(mProcessEnv);
        QVERIFY(first.waitFor(QStringLiteral("write hwnd: ")));
        AnswerProcess restarted(mProcessEnv, {QStringLiteral("-r")});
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
            AnswerProcess crashed(mProcessEnv);
            QVERIFY(crashed.waitFor(QStringLiteral("write hwnd: ")));
            crashed.signal(SIGKILL);
            QVERIFY(crashed.process().waitForFinished(5000));
        }
        QVERIFY(waitUntilSegmentsUnused(mIpcDir.path(), 10000));
        AnswerProcess next(mProcessEnv, args);
        QVERIFY2(next.waitFor(QStringLiteral("write hwnd: ")), qPrintable(next.output()));
        next.signal(SIGTERM);
        QVERIFY(next.process().waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
