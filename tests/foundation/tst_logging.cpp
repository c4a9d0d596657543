#include "answerprocess.h"
#include "common/termination.h"
#include "foundation/datadir.h"
#include "foundation/logging.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <stdexcept>

class TestLogging : public QObject
{
    Q_OBJECT

private:
    QByteArray readLog(const QDate &date)
    {
        QFile f(Logging::filePath(date));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void clearLogs()
    {
        QDir logDir(mEnv->dataFile(QStringLiteral("log")));
        for (const QString &name : logDir.entryList(QDir::Files))
            logDir.remove(name);
    }

    TestEnv *mEnv = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        QDir().mkpath(mEnv->dataFile(QStringLiteral("log")));
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        delete mEnv;
    }

    // Must run first: the data directory is created, and logs its path, from inside the
    // handler's first message. That inner message must not take the handler's lock again.
    void firstMessageCreatesDataDirWithoutDeadlock()
    {
        g_logLevel = 0;
        qInstallMessageHandler(logMessageHandler);
        qInfo() << "first message";
        qInstallMessageHandler(nullptr);
        QCOMPARE(DataDir::instance()->path, mEnv->dataDir());
        const QByteArray log = readLog(QDate::currentDate());
        QVERIFY(log.contains("first message\r\n"));
        // The data directory's own lines went to standard error, not into the file.
        QVERIFY(!log.contains("appPath: "));
    }

    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("debug") << int(QtDebugMsg) << "08:09:10Debug:text";
        QTest::newRow("warning") << int(QtWarningMsg) << "08:09:10Warning:text";
        QTest::newRow("critical") << int(QtCriticalMsg) << "08:09:10Critical:text";
        QTest::newRow("fatal") << int(QtFatalMsg) << "08:09:10Fatal:text";
        QTest::newRow("info has no label") << int(QtInfoMsg) << "08:09:10text";
    }
    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(Logging::formatLine(QtMsgType(type), QStringLiteral("text"), QTime(8, 9, 10)), expected);
    }

    void fileIsGbkWithCrlf()
    {
        clearLogs();
        const QDateTime at(QDate(2026, 3, 4), QTime(10, 0, 0));
        Logging::writeMessage(QtWarningMsg, QStringLiteral("学生 ok"), at);
        const QByteArray bytes = readLog(at.date());
        QCOMPARE(bytes, QByteArray("10:00:00Warning:\xD1\xA7\xC9\xFA ok\r\n"));
        QVERIFY(Logging::filePath(at.date()).endsWith(QLatin1String("/log/log_20260304.txt")));
    }

    void levelFilter_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("kept");
        const QStringList all{"D", "W", "C", "I"};
        QTest::newRow("0 keeps all") << 0 << all;
        QTest::newRow("1 drops debug") << 1 << QStringList{"W", "C", "I"};
        QTest::newRow("3 keeps fatal and info") << 3 << QStringList{"I"};
        QTest::newRow("4 keeps info") << 4 << QStringList{"I"};
        QTest::newRow("5 keeps nothing") << 5 << QStringList{};
    }
    void levelFilter()
    {
        QFETCH(int, level);
        QFETCH(QStringList, kept);
        clearLogs();
        g_logLevel = level;
        qInstallMessageHandler(logMessageHandler);
        qDebug("D");
        qWarning("W");
        qCritical("C");
        qInfo("I");
        qInstallMessageHandler(nullptr);
        g_logLevel = 0;
        QStringList found;
        for (const QByteArray &line : readLog(QDate::currentDate()).split('\n')) {
            if (!line.isEmpty())
                found << QString::fromLatin1(line.right(2).left(1));
        }
        QCOMPARE(found, kept);
    }

    void dayBoundaryUsesOneClockReading()
    {
        clearLogs();
        const QDate day(2026, 5, 31);
        Logging::writeMessage(QtInfoMsg, QStringLiteral("late"), QDateTime(day, QTime(23, 59, 59)));
        Logging::writeMessage(QtInfoMsg, QStringLiteral("early"), QDateTime(day.addDays(1), QTime(0, 0, 0)));
        QCOMPARE(readLog(day), QByteArray("23:59:59late\r\n"));
        QCOMPARE(readLog(day.addDays(1)), QByteArray("00:00:00early\r\n"));
    }

    // A line that cannot reach the file is counted, and the next one that does is preceded by a
    // note of how many were lost.
    void missingLogFolderWritesNoFile()
    {
        const QString logDir = mEnv->dataFile(QStringLiteral("log"));
        QVERIFY(QDir(logDir).removeRecursively());
        const int failedBefore = Logging::failedLines();
        Logging::writeMessage(QtInfoMsg, QStringLiteral("nowhere"), QDateTime::currentDateTime());
        Logging::writeMessage(QtInfoMsg, QStringLiteral("nowhere either"), QDateTime::currentDateTime());
        QVERIFY(!QFileInfo::exists(logDir));
        QCOMPARE(Logging::failedLines(), failedBefore + 2);
        QVERIFY(QDir().mkpath(logDir));
        Logging::writeMessage(QtInfoMsg, QStringLiteral("back"), QDateTime::currentDateTime());
        const QByteArray log = readLog(QDate::currentDate());
        QVERIFY2(log.contains("back\r\n") &&
                     log.contains("Warning:2 log lines could not be written to the file"),
                 log.constData());
    }

    // On a fresh data directory the lines logged before the log handler (paths, limits) reach
    // the file: the "log" folder is made before they are written.
    void freshDataFolderKeepsWaitingLines()
    {
        const QString logDir = mEnv->dataFile(QStringLiteral("log"));
        QVERIFY(QDir(logDir).removeRecursively());
        g_logLevel = 0;
        qInstallMessageHandler(earlyMessageHandler);
        qInfo() << "appPath: waiting";
        qInfo() << "dataPath: waiting";
        installLogHandler();
        qInfo() << "after install";
        qInstallMessageHandler(nullptr);
        const QByteArray log = readLog(QDate::currentDate());
        QVERIFY2(log.contains("appPath: waiting") && log.contains("dataPath: waiting") &&
                     log.contains("after install"),
                 log.constData());
    }

    void threadsNeverInterleave()
    {
        clearLogs();
        g_logLevel = 0;
        qInstallMessageHandler(logMessageHandler);
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([t] {
                for (int i = 0; i < 200; ++i)
                    qWarning("thread %d line %d end", t, i);
            });
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        qInstallMessageHandler(nullptr);
        const QList<QByteArray> lines = readLog(QDate::currentDate()).split('\n');
        int count = 0;
        QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\dWarning:thread \\d line \\d+ end\\r$"));
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            QVERIFY2(shape.match(QString::fromLatin1(line)).hasMatch(), line.constData());
            ++count;
        }
        QCOMPARE(count, 800);
    }

    // When the program ends, the file is closed before the data directory goes; a worker thread
    // still logging then writes its line whole before the close, and nothing into the file after.
    void closedFileTakesNoMoreLines()
    {
        clearLogs();
        g_logLevel = 0;
        qInstallMessageHandler(logMessageHandler);
        std::atomic<bool> stop{false};
        QThread *writer = QThread::create([&stop] {
            while (!stop.load()) {
                qWarning("still decoding");
                QThread::msleep(1);
            }
        });
        writer->start();
        QTRY_VERIFY(readLog(QDate::currentDate()).count('\n') >= 20);
        Logging::setFileOpen(false);
        const QByteArray atClose = readLog(QDate::currentDate());
        QTest::qWait(50);
        stop.store(true);
        QVERIFY(writer->wait(30000));
        delete writer;
        qInstallMessageHandler(nullptr);
        Logging::setFileOpen(true);
        QCOMPARE(readLog(QDate::currentDate()), atClose);
        QVERIFY(atClose.endsWith("still decoding\r\n"));
    }

    // A log ages by when it was last written, not by the date in its name: the morning logged under
    // a dead battery's date is kept, a file whose time no working clock gave ages from now.
    void removeOldLogs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("written");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("restamped");
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
        auto dated = [&](int age) {
            return QStringLiteral("log_%1.txt").arg(now.date().addDays(-age).toString("yyyyMMdd"));
        };
        QTest::newRow("today") << dated(0) << now << true << false;
        QTest::newRow("13 days") << dated(13) << now.addDays(-13) << true << false;
        QTest::newRow("14 days stays") << dated(14) << now.addDays(-14) << true << false;
        QTest::newRow("15 days goes") << dated(15) << now.addDays(-15) << false << false;
        QTest::newRow("a year") << dated(365) << now.addDays(-365) << false << false;
        QTest::newRow("named long ago, written yesterday")
            << "log_20000101.txt" << now.addDays(-1) << true << false;
        QTest::newRow("named today, written 20 days ago") << dated(0) << now.addDays(-20) << false << false;
        QTest::newRow("dead battery's date")
            << "log_20000101.txt" << QDateTime(QDate(2000, 1, 1), QTime(8, 0)) << true << true;
        QTest::newRow("clock ahead") << "log_20301231.txt" << QDateTime(QDate(2030, 12, 31), QTime(8, 0))
                                     << true << true;
        QTest::newRow("seven digits") << "log_2026121.txt" << now << false << false;
        QTest::newRow("letters") << "log_abcdefgh.txt" << now << false << false;
        QTest::newRow("other name") << "other_20200101.txt" << now.addDays(-400) << true << false;
    }
    void removeOldLogs()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, written);
        QFETCH(bool, kept);
        QFETCH(bool, restamped);
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
        QTemporaryDir dir;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("log_19990101")));
        Logging::removeOldLogsIn(dir.path(), now);
        QCOMPARE(QFileInfo::exists(dir.filePath(name)), kept);
        if (kept)
            QCOMPARE(QFileInfo(dir.filePath(name)).lastModified(), restamped ? now : written);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("log_19990101"))).isDir());
        // Nothing is judged while the clock itself cannot be right.
        Logging::removeOldLogsIn(dir.path(), QDateTime(QDate(2000, 1, 1), QTime(8, 0)));
        QCOMPARE(QFileInfo::exists(dir.filePath(name)), kept);
    }

    // A start that dies before its log exists (Qt cannot open the display and ends the process)
    // says why, on standard error and in the day's file of its data directory; it used to abort
    // without a word, the lines waiting in memory.
    void aStartThatCannotOpenTheDisplaySaysWhy()
    {
        QTemporaryDir appDir;
        QTemporaryDir ipc;
        QTemporaryDir data;
        QVERIFY(appDir.isValid() && ipc.isValid() && data.isValid());
        {
            QSettings local(appDir.filePath(QStringLiteral("local_setting.ini")), QSettings::IniFormat);
            local.setValue(QStringLiteral("data/dir"), data.path());
        }
        QProcessEnvironment env = AnswerProcess::environment(appDir.path(), ipc.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // No X server has this display (its socket would be in the test's own folder).
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":59999"));
        QProcess answer;
        answer.setProcessEnvironment(env);
        answer.start(TestEnv::answerProgram(), QStringList());
        QVERIFY(answer.waitForFinished(30000));
        QVERIFY(answer.exitStatus() == QProcess::CrashExit || answer.exitCode() != 0);
        const QString said = QString::fromUtf8(answer.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("could not connect to display")), qPrintable(said));
        const QStringList logs = QDir(data.filePath(QStringLiteral("log"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(data.filePath(QStringLiteral("log/")) + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("could not connect to display"));
    }

    // A program that ends on a fatal message or an exception nothing caught says why in its log,
    // even at the default threshold, which keeps nothing else.
    void anEndSaysWhyWhateverTheThreshold_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("fatal message") << QByteArray("fatal") << QByteArray("the display has gone");
        QTest::newRow("uncaught exception")
            << QByteArray("exception")
            << QByteArray("the program ends on an uncaught exception: a reply of the wrong shape");
    }
    void anEndSaysWhyWhateverTheThreshold()
    {
        QFETCH(QByteArray, how);
        QFETCH(QByteArray, said);
        QTemporaryDir appDir;
        QTemporaryDir data;
        QVERIFY(appDir.isValid() && data.isValid());
        {
            QSettings local(appDir.filePath(QStringLiteral("local_setting.ini")), QSettings::IniFormat);
            local.setValue(QStringLiteral("data/dir"), data.path());
        }
        QProcess child;
        child.setProcessEnvironment(AnswerProcess::environment(appDir.path(), data.path()));
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--end-with"), QString::fromLatin1(how)});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(child.readAllStandardOutput().contains(said), "on standard output, as every logged line");
        QFile log(data.filePath(QStringLiteral("log/log_%1.txt"))
                      .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        QVERIFY2(lines.contains("Fatal:" + said), lines.constData());
        // Nothing else at this threshold.
        QCOMPARE(lines.count('\n'), 1);
    }
};

namespace {

// "tst_logging --end-with fatal|exception": a program with its log in place at the default
// threshold, ended as a program may end (its application folder from ANSWER_APP_DIR).
int endWith(const QByteArray &how, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(earlyMessageHandler);
    Termination::sayWhyOnUncaughtException();
    g_logLevel = readLogLevel();
    installLogHandler();
    if (how == "fatal")
        qFatal("the display has gone");
    throw std::runtime_error("a reply of the wrong shape");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--end-with") == 0)
        return endWith(argv[2], argc, argv);
    QCoreApplication app(argc, argv);
    TestLogging test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logging.moc"
