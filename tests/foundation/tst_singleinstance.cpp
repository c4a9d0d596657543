#include "answerprocess.h"
#include "foundation/instancechannel.h"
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
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStartMs = AnswerProcess::kStartMs;
QString writtenHandle(const QString &output)
{
    const QRegularExpression re(QStringLiteral("write hwnd: ([0-9a-f]+)"));
    return re.match(output).captured(1);
}

// Whether the process holds a whole-file lock. A restart logs nothing when it becomes the owner;
// the lock it takes is the moment it does.
bool holdsLock(qint64 pid)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // 1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields.at(1) == "FLOCK" && fields.at(4).toLongLong() == pid)
            return true;
    }
    return false;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

uint ownerOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uint(-1);
}

// A folder that another user may use: the test runs as root, the folder is handed to them.
bool giveTo(const QString &path, uid_t uid, gid_t gid)
{
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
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
        // The lock file in a folder of our own keeps these runs apart from a real instance and
        // from parallel tests.
        mProcessEnv = AnswerProcess::environment(mEnv->appDir(), mIpcDir.path());
        QVERIFY(QFileInfo(TestEnv::answerProgram()).isExecutable());
    }
    void cleanupTestCase() { delete mEnv; }

    void ownerThenSecondStartReadsTheHandle()
    {
        const QString name = uniqueKey();
        SingleInstanceLock owner(name, mIpcDir.path());
        QCOMPARE(owner.start(), SingleInstanceLock::Owner);
        QVERIFY(owner.writeWindowId(0x3a00007));
        SingleInstanceLock second(name, mIpcDir.path());
        QCOMPARE(second.start(), SingleInstanceLock::SecondStart);
        QVERIFY(!second.isOwner());
        QVERIFY(!second.writeWindowId(0x1));
        QCOMPARE(owner.readWindowId(), quint32(0x3a00007));
        owner.release();
        // The next owner starts with nothing stored until its window exists.
        SingleInstanceLock third(name, mIpcDir.path());
        QCOMPARE(third.start(), SingleInstanceLock::Owner);
        QCOMPARE(third.readWindowId(), quint32(0));
    }

    void restartGivesUpAtItsBound()
    {
        const QString name = uniqueKey();
        SingleInstanceLock owner(name, mIpcDir.path());
        QCOMPARE(owner.start(), SingleInstanceLock::Owner);
        SingleInstanceLock restart(name, mIpcDir.path());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(restart.restart(50, 400), SingleInstanceLock::GaveUp);
        QVERIFY(timer.elapsed() >= 400 && timer.elapsed() < 3000);
        SingleInstanceLock plain(name, mIpcDir.path());
        QCOMPARE(plain.start(), SingleInstanceLock::SecondStart);
        owner.release();
        QCOMPARE(restart.restart(50, 400), SingleInstanceLock::Owner);
    }

    // In a shared temporary folder a link by our name must not lead the lock (and the window id
    // written into it) to some other file.
    void linkByOurNameIsRefused()
    {
        const QString name = uniqueKey();
        const QString target = mIpcDir.filePath(QStringLiteral("target"));
        QVERIFY(writeFile(target, "keep"));
        QVERIFY(QFile::link(target, mIpcDir.filePath(name)));
        SingleInstanceLock lock(name, mIpcDir.path());
        QCOMPARE(lock.start(), SingleInstanceLock::Failed);
        QVERIFY(!lock.isOwner());
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
    }

    // Only a lock another process holds is a running instance: a lock file that cannot be made
    // fails the start with the reason, for a restart as well.
    void lockNotMadeIsNoSecondStart()
    {
        const QString dir = mIpcDir.filePath(QStringLiteral("gone"));
        SingleInstanceLock plain(uniqueKey(), dir);
        QCOMPARE(plain.start(), SingleInstanceLock::Failed);
        QVERIFY2(plain.errorString().contains(dir) && plain.errorString().contains(QStringLiteral("No such file")),
                 qPrintable(plain.errorString()));
        SingleInstanceLock restart(uniqueKey(), dir);
        QCOMPARE(restart.restart(10, 400), SingleInstanceLock::Failed);
    }

    // The temporary folder read-only and no runtime folder: the program says why on standard
    // error (and in a box) and ends with an error, never as if another copy ran.
    void startWithoutALockFolderSaysWhy()
    {
        if (::geteuid() != 0 || QProcess::execute(QStringLiteral("unshare"), {"-m", "true"}) != 0)
            QSKIP("no mount namespace here (unshare -m as root)");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QProcessEnvironment env = mProcessEnv;
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        AnswerProcess run(env, QStringLiteral("unshare"),
                          {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                           QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("mount -t tmpfs -o ro tmpfs \"$1\" && shift && exec \"$@\""),
                           QStringLiteral("sh"), tmp.path(), TestEnv::answerProgram()});
        QVERIFY2(run.waitFor(QStringLiteral("无法创建单实例锁文件")), qPrintable(run.output()));
        QVERIFY2(run.process().waitForFinished(kStartMs), qPrintable(run.output()));
        QVERIFY2(run.output().contains(QStringLiteral("Read-only file system")), qPrintable(run.output()));
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QVERIFY(run.process().exitCode() != 0);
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
        for (const QString &line :
             {QStringLiteral("create mem failed"),
              QStringLiteral("not the owner: another instance is running"),
              QStringLiteral("attach mem success"), QStringLiteral("the running instance showed its window"),
              QStringLiteral("lock mem success"), QStringLiteral("read hwnd: ") + handle})
            QVERIFY2(out.contains(line), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("load qt_zh_CN.qm")));
        QCOMPARE(first.process().state(), QProcess::Running);

        first.signal(SIGTERM);
        QVERIFY(first.process().waitForFinished(10000));
        QCOMPARE(first.process().exitCode(), 0);
    }

    // The handle stored at start-up was destroyed and made again since (its id names nothing):
    // the second start still reaches the running program, which shows its window.
    void secondStartReachesTheRunningProgram()
    {
        SingleInstanceLock owner(SingleInstanceLock::userKey(QStringLiteral("AnswerSystemObject")),
                                 mIpcDir.path());
        QCOMPARE(owner.start(), SingleInstanceLock::Owner);
        QVERIFY(owner.writeWindowId(0x3a00007));
        int shown = 0;
        QVERIFY(owner.listenForSecondStarts([&shown] { ++shown; }));
        AnswerProcess second(mProcessEnv);
        QTRY_VERIFY_WITH_TIMEOUT(second.process().state() == QProcess::NotRunning, kStartMs);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(shown, 1);
        QVERIFY2(second.output().contains(QStringLiteral("the running instance showed its window")),
                 qPrintable(second.output()));
        owner.release();
        QVERIFY(!QFileInfo::exists(owner.channelPath()));
    }

    // What stands by the channel's name and is not this user's socket (a file someone put in a
    // shared temporary folder) is neither replaced nor spoken to.
    void aForeignFileByTheChannelsNameIsLeftAlone()
    {
        const QString name = uniqueKey();
        SingleInstanceLock owner(name, mIpcDir.path());
        QCOMPARE(owner.start(), SingleInstanceLock::Owner);
        QVERIFY(writeFile(owner.channelPath(), "keep"));
        QVERIFY(!owner.listenForSecondStarts([] {}));
        QVERIFY(!InstanceChannel::askToShow(owner.channelPath(), 500));
        QFile kept(owner.channelPath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
    }

    void namesCarryTheUserId()
    {
        const QString uid = QString::number(::getuid());
        QCOMPARE(SingleInstanceLock::userKey(QStringLiteral("AnswerSystemObject")),
                 QStringLiteral("AnswerSystemObject_") + uid);
    }

    // One instance per user, not per machine: with root's instance running, nobody's first start
    // owns an instance of its own at once (it must not find root's lock file and exit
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

        // Lock files of both users in one folder, as in the shared /tmp of a real machine; nobody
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
        rootEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), ipc.path());
        QProcessEnvironment nobodyEnv = rootEnv;
        nobodyEnv.insert(QStringLiteral("ANSWER_APP_DIR"), nobodyApp.path());
        nobodyEnv.insert(QStringLiteral("HOME"), nobodyData.path());

        AnswerProcess rootFirst(rootEnv);
        QVERIFY2(rootFirst.waitFor(QStringLiteral("write hwnd: ")), qPrintable(rootFirst.output()));
        AnswerProcess nobodyFirst(nobodyEnv, setpriv, asNobody);
        QVERIFY2(nobodyFirst.waitFor(QStringLiteral("write hwnd: ")), qPrintable(nobodyFirst.output()));
        QVERIFY(!nobodyFirst.output().contains(QStringLiteral("create mem failed")));
        QVERIFY(holdsLock(rootFirst.pid()));
        QVERIFY(holdsLock(nobodyFirst.pid()));
        QCOMPARE(ownerOf(ipc.path() + QStringLiteral("/AnswerSystemObject_0")), 0u);
        QCOMPARE(ownerOf(ipc.path() + QStringLiteral("/AnswerSystemObject_%1").arg(nobody->pw_uid)),
                 uint(nobody->pw_uid));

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
        QVERIFY(!holdsLock(pid));
        QVERIFY(!restarted.output().contains(QStringLiteral("write hwnd: ")));

        first.signal(SIGTERM);
        QVERIFY(first.process().waitForFinished(10000));
        QElapsedTimer sinceExit;
        sinceExit.start();
        // Taking over is seen where it happens, by the lock the restart takes: its windows come
        // up afterwards. It tries every 2 s, so it takes over at its next try; the bound here is
        // only far short of the restart's own 60 s (a loaded machine took 3.7 s).
        QVERIFY(QTest::qWaitFor([pid] { return holdsLock(pid); }, 20000));
        qInfo() << "restart took over" << sinceExit.elapsed() << "ms after the old instance exited";
        QVERIFY2(restarted.waitFor(QStringLiteral("write hwnd: ")), qPrintable(restarted.output()));
        restarted.signal(SIGTERM);
        QVERIFY(restarted.process().waitForFinished(10000));
    }

    void lockOfAKilledInstanceBlocksNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("plain start") << QStringList{};
        QTest::newRow("restart") << QStringList{QStringLiteral("-r")};
    }
    void lockOfAKilledInstanceBlocksNothing()
    {
        QFETCH(QStringList, args);
        {
            AnswerProcess crashed(mProcessEnv);
            QVERIFY(crashed.waitFor(QStringLiteral("write hwnd: ")));
            crashed.signal(SIGKILL);
            QVERIFY(crashed.process().waitForFinished(5000));
        }
        AnswerProcess next(mProcessEnv, args);
        QVERIFY2(next.waitFor(QStringLiteral("write hwnd: ")), qPrintable(next.output()));
        next.signal(SIGTERM);
        QVERIFY(next.process().waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
