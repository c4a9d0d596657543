#include "answerprocess.h"
#include "foundation/interruptedupdate.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_DECLARE_METATYPE(InterruptedUpdate::State)

namespace {

constexpr int kRunMs = 60000;

// Holds the installer's lock as a running installer does, until destroyed.
class HeldLock
{
public:
    explicit HeldLock(const QString &path)
    {
        mFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (mFd >= 0 && ::flock(mFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(mFd);
            mFd = -1;
        }
    }
    ~HeldLock()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    bool isHeld() const { return mFd >= 0; }

private:
    int mFd = -1;
};

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// The program's start over an installation whose update died half way: it hands over to the
// installer, and only when no installer works on the installation.
class TestInterruptedUpdate : public QObject
{
    Q_OBJECT
    QTemporaryDir *mDir = nullptr;

    QString appDir() const { return mDir->path(); }
    QString marker() const { return appDir() + QStringLiteral("/updater/update.marker"); }
    QString lock() const { return appDir() + QStringLiteral("/updater/update.lock"); }

    // An installation in dir with a dead update's marker and an installer that notes its start,
    // and with how many arguments, beside itself.
    static void prepareInstallation(const QString &dir)
    {
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/updater")));
        QVERIFY(writeText(dir + QStringLiteral("/updater/update.marker"), "answer-update 1\n"));
        const QString installer = InterruptedUpdate::installerProgram(dir);
        QVERIFY(
            writeText(installer, "#!/bin/sh\necho \"started $#\" >> \"$(dirname \"$0\")/started.log\"\n"));
        QVERIFY(QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The built program on the installation, its single-instance names kept apart from any other.
    static void startAnswer(QProcess &answer, const QString &dir, const QTemporaryDir &ipc)
    {
        QProcessEnvironment env = AnswerProcess::environment(dir, ipc.path());
        answer.setProcessEnvironment(env);
        answer.setProcessChannelMode(QProcess::MergedChannels);
        answer.start(TestEnv::answerProgram(), QStringList());
        QVERIFY(answer.waitForStarted(kRunMs));
    }

private Q_SLOTS:
    void init()
    {
        mDir = new QTemporaryDir;
        QVERIFY(mDir->isValid());
        QVERIFY(QDir().mkpath(appDir() + QStringLiteral("/updater")));
    }
    void cleanup() { delete mDir; }

    void states_data()
    {
        QTest::addColumn<bool>("markerThere");
        QTest::addColumn<QString>("lockFile"); // "none", "free" (left by a dead installer), "held"
        QTest::addColumn<InterruptedUpdate::State>("state");
        QTest::newRow("no marker") << false << "none" << InterruptedUpdate::None;
        QTest::newRow("no marker, lock held") << false << "held" << InterruptedUpdate::None;
        QTest::newRow("marker, no lock file") << true << "none" << InterruptedUpdate::Interrupted;
        QTest::newRow("marker, lock of a dead installer") << true << "free" << InterruptedUpdate::Interrupted;
        QTest::newRow("marker, installer running") << true << "held" << InterruptedUpdate::Running;
    }
    void states()
    {
        QFETCH(bool, markerThere);
        QFETCH(QString, lockFile);
        QFETCH(InterruptedUpdate::State, state);
        if (markerThere)
            QVERIFY(writeText(marker(), "answer-update 1\n"));
        if (lockFile == QLatin1String("free"))
            QVERIFY(writeText(lock(), QByteArray()));
        HeldLock held(lockFile == QLatin1String("held") ? lock() : appDir() + QStringLiteral("/unrelated"));
        QVERIFY(held.isHeld());

        QCOMPARE(InterruptedUpdate::check(appDir()), state);
        QStringList launched;
        const bool handedOver = InterruptedUpdate::handOver(appDir(), [&launched](const QString &program) {
            launched << program;
            return true;
        });
        QCOMPARE(handedOver, state == InterruptedUpdate::Interrupted);
        QCOMPARE(launched,
                 handedOver ? QStringList{appDir() + QStringLiteral("/updater/Updater")} : QStringList());
        // The check leaves the installer's files as they were.
        QCOMPARE(QFile::exists(marker()), markerThere);
        QCOMPARE(QFile::exists(lock()), lockFile != QLatin1String("none"));
    }

    // An installer that cannot be started leaves the program to start on the installation as it is.
    void installerThatDoesNotStart()
    {
        QVERIFY(writeText(marker(), "answer-update 1\n"));
        QVERIFY(!InterruptedUpdate::handOver(appDir(), [](const QString &) { return false; }));
    }

    // The built program over a dead update's marker: it starts the installer, without argument,
    // and ends with 0 before anything else of its start-up.
    void answerHandsOverAndExits()
    {
        TestEnv env(0);
        const QString app = env.appDir();
        prepareInstallation(app);
        QVERIFY(
            writeText(app + QStringLiteral("/updater/update.lock"), QByteArray())); // left by the dead run
        QTemporaryDir ipc;
        QProcess answer;
        startAnswer(answer, app, ipc);
        const bool ended = answer.waitForFinished(kRunMs);
        const QByteArray output = answer.readAll();
        if (!ended)
            answer.kill();
        QVERIFY2(ended, output.constData());
        QCOMPARE(answer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(answer.exitCode(), 0);
        QVERIFY2(output.contains("starting the installer"), output.constData());
        // It never came to the single-instance step.
        QVERIFY2(!output.contains("write hwnd"), output.constData());
        QFile started(app + QStringLiteral("/updater/started.log"));
        QTRY_VERIFY_WITH_TIMEOUT(started.exists() && started.size() > 0, kRunMs);
        QVERIFY(started.open(QIODevice::ReadOnly));
        QCOMPARE(started.readAll(), QByteArray("started 0\n"));
        QVERIFY(QFile::exists(app + QStringLiteral("/updater/update.marker")));
    }

    // The built program while an installer holds the lock: the marker is left alone and the
    // program starts as usual.
    void answerLeavesARunningUpdateAlone()
    {
        TestEnv env(0);
        const QString app = env.appDir();
        prepareInstallation(app);
        HeldLock held(app + QStringLiteral("/updater/update.lock"));
        QVERIFY(held.isHeld());
        QTemporaryDir ipc;
        QProcess answer;
        startAnswer(answer, app, ipc);
        QByteArray output;
        QElapsedTimer timer;
        timer.start();
        // Its panel's window handle is stored once the start-up is through.
        while (!output.contains("write hwnd") && answer.state() == QProcess::Running &&
               timer.elapsed() < kRunMs) {
            answer.waitForReadyRead(200);
            output += answer.readAll();
        }
        const bool running = answer.state() == QProcess::Running;
        answer.kill();
        answer.waitForFinished(kRunMs);
        QVERIFY2(running && output.contains("write hwnd"), output.constData());
        QVERIFY2(output.contains("is running"), output.constData());
        QVERIFY(!QFile::exists(app + QStringLiteral("/updater/started.log")));
        QVERIFY(QFile::exists(app + QStringLiteral("/updater/update.marker")));
    }
};

QTEST_GUILESS_MAIN(TestInterruptedUpdate)
#include "tst_interruptedupdate.moc"
