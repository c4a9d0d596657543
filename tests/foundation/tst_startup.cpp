#include "answerprocess.h"
#include "testenv.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The whole program from start to exit: what it maps before its event loop, and that it goes
// down in order when asked to quit.
class TestStartup : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    QTemporaryDir mIpcDir;
    QProcessEnvironment mProcessEnv;

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        // Key files of the single-instance handshake in a folder of our own, apart from other
        // tests and a real instance.
        mProcessEnv = AnswerProcess::environment(mEnv->appDir(), mIpcDir.path());
    }
    void cleanupTestCase() { delete mEnv; }

    // The video engine and the two hundred libraries behind it, and the web engine, are not
    // mapped at start-up: the panel is up, in its event loop, without them.
    void noVideoEngineAtStartup()
    {
        AnswerProcess answer(mProcessEnv);
        QVERIFY2(answer.waitFor(QStringLiteral("write hwnd: ")), qPrintable(answer.output()));
        const QStringList files = answer.mappedFiles();
        QVERIFY(files.filter(QStringLiteral("libQt5Widgets")).size() == 1);
        for (const QString &engine :
             {QStringLiteral("libmpv"), QStringLiteral("libavcodec"), QStringLiteral("libQt5WebEngine")})
            QVERIFY2(files.filter(engine).isEmpty(), qPrintable(files.filter(engine).join('\n')));
        answer.signal(SIGTERM);
        QVERIFY(answer.process().waitForFinished(10000));
    }

    // Asked to quit, the program leaves its event loop and frees its services in reverse order:
    // no thread is destroyed while it runs, no service is used after it went or made before
    // start-up owned it, and the exit code is the event loop's.
    void quitsInOrder()
    {
        AnswerProcess answer(mProcessEnv);
        QVERIFY2(answer.waitFor(QStringLiteral("write hwnd: ")), qPrintable(answer.output()));
        answer.signal(SIGTERM);
        QVERIFY(answer.process().waitForFinished(10000));
        QCOMPARE(answer.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(answer.process().exitCode(), 0);
        const QString out = answer.output();
        for (const QString &fault :
             {QStringLiteral("QThread: Destroyed while thread is still running"),
              QStringLiteral("service used after shutdown"), QStringLiteral("service made before its owner"),
              QStringLiteral("does not stop")})
            QVERIFY2(!out.contains(fault), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
