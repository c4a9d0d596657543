// The whole program as a guest of the teacher's desktop session: a logout goes through while it
// runs, and it quits in order when the session ends or the X server goes. CTest runs it inside an
// Xfce session (cmake/xvfbtest.sh with ANSWER_WM=xfce4-session), whose session manager the
// program joins; the X server that goes is one of the test's own.
#include "answerprocess.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// What an orderly end never says.
const QStringList kFaults = {QStringLiteral("QThread: Destroyed while thread is still running"),
                             QStringLiteral("service used after shutdown"), QStringLiteral("does not stop")};

// Whether the process is gone (or only waits for its parent to reap it).
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // pid (name) state ...
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace

class TestSessionEnd : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    QTemporaryDir mIpcDir;

    // The program on the X server of `display`, a client of the session manager at `sessionManager`.
    QProcessEnvironment programEnvironment(const QString &display, const QString &sessionManager)
    {
        QProcessEnvironment env = AnswerProcess::environment(mEnv->appDir(), mIpcDir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        if (sessionManager.isEmpty())
            env.remove(QStringLiteral("SESSION_MANAGER"));
        else
            env.insert(QStringLiteral("SESSION_MANAGER"), sessionManager);
        return env;
    }

    static void verifyInOrder(AnswerProcess &answer)
    {
        QVERIFY2(answer.process().state() == QProcess::NotRunning || answer.process().waitForFinished(20000),
                 "the program ends");
        QCOMPARE(answer.process().exitStatus(), QProcess::NormalExit);
        const QString out = answer.output();
        for (const QString &fault : kFaults)
            QVERIFY2(!out.contains(fault), qPrintable(out.right(4000)));
    }

private Q_SLOTS:
    void initTestCase() { mEnv = new TestEnv(0); }
    void cleanupTestCase() { delete mEnv; }

    // The X server goes while the program runs (a crash of the display, the end of a remote
    // session): the program leaves as on a termination signal, not by a crash.
    void quitsInOrderWhenTheXServerGoes()
    {
        QTemporaryFile displayFile;
        QVERIFY(displayFile.open());
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Xvfb names the display it took once it takes connections.
        server.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                            QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp "
                                                           "-noreset 3>\"$0\""),
                                            displayFile.fileName()});
        QVERIFY(server.waitForStarted());
        const auto display = [&] {
            QFile file(displayFile.fileName());
            const QString text = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
            return text.endsWith(QLatin1Char('\n')) ? QLatin1Char(':') + text.trimmed() : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!display().isEmpty(), 30000);
        AnswerProcess answer(programEnvironment(display(), QString()));
        QVERIFY2(answer.waitFor(QStringLiteral("write hwnd: ")), qPrintable(answer.output()));
        server.kill();
        QVERIFY(server.waitForFinished(10000));
        verifyInOrder(answer);
        QVERIFY2(answer.output().contains(QStringLiteral("the X server has gone, quitting")),
                 qPrintable(answer.output().right(2000)));
        QCOMPARE(answer.process().exitCode(), 1);
    }

    // The teacher logs out of an Xfce session while the program runs: the session ends as fast as
    // without it, and the program quits in order on its way.
    void logoutGoesThrough()
    {
        const QString sessionManager = qEnvironmentVariable("ANSWER_SESSION_MANAGER");
        const qint64 session = qEnvironmentVariableIntValue("ANSWER_SESSION_PID");
        if (sessionManager.isEmpty() || session <= 0)
            QSKIP("no desktop session (ANSWER_WM=xfce4-session)");
        AnswerProcess answer(programEnvironment(qEnvironmentVariable("DISPLAY"), sessionManager));
        QVERIFY2(answer.waitFor(QStringLiteral("write hwnd: ")), qPrintable(answer.output()));

        QElapsedTimer logout;
        logout.start();
        QProcess ask;
        ask.start(QStringLiteral("xfce4-session-logout"), {QStringLiteral("--logout"), QStringLiteral("--fast")});
        QVERIFY(ask.waitForFinished(20000));
        // Without the program it takes a fraction of a second; a session manager that hears a
        // cancel keeps the session up for good.
        QTRY_VERIFY2_WITH_TIMEOUT(processGone(session), "the session ends", 20000);
        qInfo().noquote() << QStringLiteral("the session ended %1 s after the logout, with the program running")
                                 .arg(logout.elapsed() / 1000.0, 0, 'f', 2);
        verifyInOrder(answer);
        QVERIFY2(answer.output().contains(QStringLiteral("the session ends, quitting")),
                 qPrintable(answer.output().right(2000)));
        QCOMPARE(answer.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_sessionend_x11.moc"
