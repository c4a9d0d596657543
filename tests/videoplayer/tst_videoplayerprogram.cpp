#include "playerprocess.h"
#include "testclips.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kWaitMs = 30000;

// A writable folder whose path holds neither "-" nor ".": the temporary folder when it qualifies.
QString plainFolder()
{
    const QStringList roots{QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
    for (const QString &root : roots) {
        const QFileInfo info(root);
        if (!root.contains(QLatin1Char('-')) && !root.contains(QLatin1Char('.')) && info.isDir() &&
            info.isWritable())
            return root;
    }
    return QString();
}

} // namespace

// The program as the class board runs it: a child process, the file as its last argument, the
// outcome as its exit code. Under the offscreen platform it plays to mpv's null outputs.
class TestVideoPlayerProgram : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir mDir;
    QString mClip; // 1 s
    QString mBroken;
    QString mLong; // 30 s
    QString missing() const { return mDir.filePath(QStringLiteral("missing.mp4")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(PlayerProcess::builtProgram()));
        mClip = TestClips::make(mDir.path(), QStringLiteral("clip.mp4"), 1.0);
        QVERIFY(!mClip.isEmpty());
        mLong = TestClips::make(mDir.path(), QStringLiteral("long.mp4"), 30.0);
        QVERIFY(!mLong.isEmpty());
        mBroken = mDir.filePath(QStringLiteral("broken.mp4"));
        QFile broken(mBroken);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }

    void exitCode_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode"); // -1: keeps running until the close dialog is answered
        QTest::newRow("a 1 s clip, played to its end") << QStringList{mClip} << 0;
        QTest::newRow("a broken file") << QStringList{mBroken} << 0;
        QTest::newRow("two arguments: the last plays") << QStringList{missing(), mClip} << 0;
        // Nothing to play: over at once rather than a logo over the screen.
        QTest::newRow("two arguments: the last is missing") << QStringList{mClip, missing()} << 0;
        QTest::newRow("a missing file") << QStringList{missing()} << 0;
        QTest::newRow("a folder") << QStringList{mDir.path()} << 0;
        QTest::newRow("no argument") << QStringList() << -1;
    }
    void exitCode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        PlayerProcess player;
        player.start(arguments);
        if (exitCode >= 0) {
            QVERIFY2(player.waitForExit(kWaitMs), qPrintable(player.log()));
            QCOMPARE(player.exitStatus(), QProcess::NormalExit);
            QCOMPARE(player.exitCode(), exitCode);
            if (!arguments.isEmpty())
                QVERIFY(player.log().contains(QStringLiteral("file: ") + arguments.last()));
            return;
        }
        // Set up and waiting for the viewer: it does not end by itself.
        QVERIFY2(player.waitForLog(QStringLiteral("renderer:"), kWaitMs), qPrintable(player.log()));
        QVERIFY(!player.waitForExit(3000));
        QVERIFY(!player.log().contains(QStringLiteral("ffprobe:")));
    }

    // A PC whose sound output cannot start (here: ALSA without its configuration) still shows
    // the video: it plays to its end silently, said once in the log, and the program ends as
    // after any played file.
    void withoutSoundOutputTheClipPlaysSilentlyToItsEnd()
    {
        PlayerProcess player;
        player.setEnvironmentValue(QStringLiteral("ANSWER_MPV_AUDIO_OUTPUT"), QStringLiteral("alsa"));
        player.setEnvironmentValue(QStringLiteral("ALSA_CONFIG_PATH"),
                                   mDir.filePath(QStringLiteral("no-alsa.conf")));
        QElapsedTimer timer;
        timer.start();
        player.start({mClip});
        QVERIFY2(player.waitForExit(kWaitMs), qPrintable(player.log()));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        const QString log = player.log();
        QCOMPARE(log.count(QStringLiteral("playing without sound")), 1);
        QVERIFY2(!log.contains(QStringLiteral("playback failed")), qPrintable(log));
        // Played, not given up: the clip lasts a second.
        QVERIFY2(timer.elapsed() >= 900, qPrintable(log));
    }

    // A termination signal (logout, the board giving up) ends the program in order, with 0,
    // whether it plays or waits for the viewer.
    void terminationSignalEndsInOrder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("waiting without a file") << QStringList();
        QTest::newRow("playing") << QStringList{mLong};
    }
    void terminationSignalEndsInOrder()
    {
        QFETCH(QStringList, arguments);
        PlayerProcess player;
        player.start(arguments);
        QVERIFY2(player.waitForLog(
                     arguments.isEmpty() ? QStringLiteral("renderer:") : QStringLiteral("file: "), kWaitMs),
                 qPrintable(player.log()));
        QTest::qWait(300);
        player.signal(SIGTERM);
        QVERIFY2(player.waitForExit(10000), qPrintable(player.log()));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        const QString log = player.log();
        QVERIFY2(log.contains(QStringLiteral("signal 15 received, quitting")), qPrintable(log));
        for (const char *unclean : {"Destroyed while", "QObject::", "QThread", "QWidget::"})
            QVERIFY2(!log.contains(QLatin1String(unclean)), qPrintable(log));
    }

    // The program's name chooses the renderer; the log names what was derived.
    void startupLog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vo");
        QTest::newRow("own name") << "OrvixVideoPlayer"
                                  << "vo: \n";
        QTest::newRow("a copy for GDI") << "OrvixVideoPlayer-GDI"
                                        << "vo: gdi\n";
        QTest::newRow("a copy for X11") << "OrvixVideoPlayer-X11.bin"
                                        << "vo: x11\n";
    }
    void startupLog()
    {
        QFETCH(QString, name);
        QFETCH(QString, vo);
        // The renderer is read from the whole path as started, so the copy goes to a folder whose
        // path holds no "-" and no "." whatever the temporary folder is called.
        const QString root = plainFolder();
        if (root.isEmpty())
            QSKIP("no writable folder without '-' and '.' in its path");
        QTemporaryDir appDir(root + QStringLiteral("/videoplayerXXXXXX"));
        QVERIFY(appDir.isValid());
        const QString program = PlayerProcess::copyProgram(appDir.path(), name);
        QVERIFY(!program.isEmpty());
        PlayerProcess player(program);
        player.start({mClip});
        QVERIFY2(player.waitForExit(kWaitMs), qPrintable(player.log()));
        QCOMPARE(player.exitCode(), 0);
        const QString log = player.log();
        QVERIFY2(log.contains(QStringLiteral("exe: ") + program + QLatin1Char('\n')), qPrintable(log));
        QVERIFY2(log.contains(vo), qPrintable(log));
        // The offscreen platform's screen is 800 pixels wide.
        QVERIFY2(log.contains(QStringLiteral("g_ScreenScaleRate: 0.416667")), qPrintable(log));
        // Without native windows mpv plays to its null output whatever the name.
        QVERIFY2(log.contains(QStringLiteral("mpv vo: null")), qPrintable(log));
    }

    // ffprobe in the program's own folder is the one asked, whatever is on the PATH.
    void probeInTheApplicationDirectory_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("orientation");
        const auto matrix = [](const char *rotation) {
            return QByteArray(
                       R"({"streams":[{"side_data_list":[{"side_data_type":"Display Matrix","rotation":)") +
                   rotation + "}]}]}";
        };
        QTest::newRow("display matrix -90") << matrix("-90") << 90;
        QTest::newRow("display matrix 90") << matrix("90") << -90;
        // The file's own tags turn nothing, whatever they are called.
        QTest::newRow("tags only")
            << QByteArray(R"({"format":{"tags":{"displaymatrix":"90","rotate":"90"}},"streams":[{}]})") << 0;
        QTest::newRow("neither") << QByteArray(R"({"streams":[{}]})") << 0;
    }
    void probeInTheApplicationDirectory()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, orientation);
        QTemporaryDir appDir;
        const QString program = PlayerProcess::copyProgram(appDir.path(), QStringLiteral("OrvixVideoPlayer"));
        QVERIFY(!program.isEmpty());
        QFile probe(appDir.filePath(QStringLiteral("ffprobe")));
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.write("#!/bin/sh\nprintf '%s' '" + output + "'\n");
        probe.close();
        probe.setPermissions(probe.permissions() | QFile::ExeOwner);

        PlayerProcess player(program);
        player.start({mClip});
        QVERIFY2(player.waitForExit(kWaitMs), qPrintable(player.log()));
        QCOMPARE(player.exitCode(), 0);
        const QString log = player.log();
        QVERIFY2(log.contains(QStringLiteral("ffprobe: ") + probe.fileName() + QLatin1Char(' ') + mClip),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("orientation: %1\n").arg(orientation)), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("video-rotate: %1 ").arg((orientation + 360) % 360)),
                 qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestVideoPlayerProgram)
#include "tst_videoplayerprogram.moc"
