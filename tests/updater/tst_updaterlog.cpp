#include "updater/updaterlog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// The installer's log: its line format, and the file it appends to from every thread.
class TestUpdaterLog : public QObject
{
    Q_OBJECT
    QTemporaryDir mData;

    static QByteArray readLog()
    {
        QFile file(UpdaterLog::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mData.isValid());
        // The per-user application data folder goes to a throw-away place.
        qputenv("XDG_DATA_HOME", mData.path().toUtf8());
        QVERIFY(UpdaterLog::filePath().startsWith(mData.path()));
    }
    void init()
    {
        QFile::remove(UpdaterLog::filePath());
        QVERIFY(QDir().mkpath(UpdaterLog::folder()));
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    // A log that cannot be written (its folder gone, a file in its place) loses no line: it goes
    // to the installer's own folder of the installation.
    void unwritableLogGoesBesideTheInstaller()
    {
        QVERIFY(QDir(UpdaterLog::folder()).removeRecursively());
        QFile blocker(UpdaterLog::folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString fallback = UpdaterLog::fallbackPath();
        QVERIFY(fallback.startsWith(QCoreApplication::applicationDirPath()));
        QFile::remove(fallback);
        UpdaterLog::write(QtDebugMsg,
                          QStringLiteral("update failed, extract x cannot write: no space left on device"));
        QFile::remove(UpdaterLog::folder());
        QVERIFY(QDir().mkpath(UpdaterLog::folder()));
        QFile file(fallback);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith(
            "Debug:update failed, extract x cannot write: no space left on device\r\n"));
        file.close();
        QFile::remove(fallback);
    }

    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("debug") << int(QtDebugMsg) << "entry count:  9"
                               << QByteArray("07:05:09Debug:entry count:  9\r\n");
        QTest::newRow("information, no word") << int(QtInfoMsg) << "text" << QByteArray("07:05:09text\r\n");
        QTest::newRow("warning") << int(QtWarningMsg) << "w" << QByteArray("07:05:09Warning:w\r\n");
        QTest::newRow("critical") << int(QtCriticalMsg) << "c" << QByteArray("07:05:09Critical:c\r\n");
        QTest::newRow("fatal") << int(QtFatalMsg) << "f" << QByteArray("07:05:09Fatal:f\r\n");
        QTest::newRow("chinese as UTF-8")
            << int(QtDebugMsg) << QStringLiteral("升级成功")
            << QByteArray("07:05:09Debug:\xe5\x8d\x87\xe7\xba\xa7\xe6\x88\x90\xe5\x8a\x9f\r\n");
    }
    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QByteArray, line);
        QCOMPARE(UpdaterLog::formatLine(QtMsgType(type), message, QTime(7, 5, 9)), line);
    }

    // What the program logs goes through the debug stream: quoted strings, items separated by
    // blanks, every line appended to what is there.
    void handlerAppendsTheDebugStreamsText()
    {
        {
            QFile old(UpdaterLog::filePath());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier run\r\n");
        }
        UpdaterLog::install();
        qDebug() << "begin exec " << QStringLiteral("/opt/answer/Answer");
        qInfo("plain");
        qInstallMessageHandler(nullptr);
        const QList<QByteArray> lines = readLog().split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QByteArray("earlier run\r"));
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\d\\d:\\d\\d:\\d\\dDebug:begin exec  \"/opt/answer/Answer\"\r$"))
                     .match(QString::fromUtf8(lines.at(1)))
                     .hasMatch(),
                 lines.at(1).constData());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\dplain\r$"))
                    .match(QString::fromUtf8(lines.at(2)))
                    .hasMatch());
        QCOMPARE(lines.at(3), QByteArray());
    }

    // The window's thread and the worker log at the same time: every line stays whole.
    void linesOfTwoThreadsStayWhole()
    {
        UpdaterLog::install();
        const int perThread = 400;
        auto writer = [](char tag) {
            return QThread::create([tag] {
                const QByteArray text = QByteArray(200, tag);
                for (int i = 0; i < perThread; ++i)
                    qDebug("%s", text.constData());
            });
        };
        QScopedPointer<QThread> a(writer('a'));
        QScopedPointer<QThread> b(writer('b'));
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        qInstallMessageHandler(nullptr);

        const QString log = QString::fromUtf8(readLog());
        QVERIFY(log.endsWith(QLatin1String("\r\n")));
        const QStringList lines = log.chopped(2).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2 * perThread);
        const QRegularExpression whole(QStringLiteral("^\\d\\d:\\d\\d:\\d\\dDebug:(a{200}|b{200})$"));
        for (const QString &line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }

    // A log that cannot be written loses its lines; the program goes on.
    void unwritableLogLosesTheLine()
    {
        QVERIFY(QDir(UpdaterLog::folder()).removeRecursively());
        QFile blocker(UpdaterLog::folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        UpdaterLog::install();
        qDebug() << "lost";
        qInstallMessageHandler(nullptr);
        QVERIFY(!QFile::exists(UpdaterLog::filePath()));
        QVERIFY(QFile::remove(UpdaterLog::folder()));
    }
};

QTEST_GUILESS_MAIN(TestUpdaterLog)
#include "tst_updaterlog.moc"
