/*
 * Checks how a video's turn is read from ffprobe's words and how the probe behaves as a background
 * process. The parse rows hand fixed text straight to OrientationProbe::parse(). Other tests start
 * a probe on a shell script written into mDir, or on the real ffprobe, and read its answer from
 * the finished signal: a success flag, then an angle. There the spy is attached before start(),
 * since the answer may come during that call. An ffprobe has to be on the PATH for findProgram()
 * and realProbe().
 */
#include "testclips.h"
#include "videoplayer/orientationprobe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// What Debian's ffprobe writes for a turned phone video (LF line ends).
const char kDebianOutput[] =
    "ffprobe version 5.1.9-0+deb12u1 Copyright (c) 2007-2026 the FFmpeg developers\n"
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/tmp/clip.mp4':\n"
    "  Metadata:\n"
    "    major_brand     : isom\n"
    "  Duration: 00:00:03.00, start: 0.000000, bitrate: 95 kb/s\n"
    "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 160x120\n"
    "    Side data:\n"
    "      displaymatrix: rotation of -90.00 degrees\n"
    "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 22050 Hz, mono, fltp, 59 kb/s\n";

} // namespace

class TestOrientationProbe : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole run, so a script written again under the name "ffprobe" replaces
    // the one of the row or test before.
    QTemporaryDir mDir;

    // A stand-in for ffprobe: a shell script in the test's folder.
    QString writeProbe(const QString &name, const QByteArray &script)
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write("#!/bin/sh\n" + script);
        // Closing flushes the script, and Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("matrix");
        QTest::addColumn<int>("orientation");
        QTest::newRow("rotate tag 90") << "Metadata:\r\n    rotate          : 90\r\n" << 90 << false << 90;
        // The matrix angle is negated, so -90.00 gives 90, while a rotate tag is taken with its
        // own sign.
        QTest::newRow("matrix -90") << "Side data:\r\n  displaymatrix: rotation of -90.00 degrees\r\n"
                                    << 0 << true << 90;
        QTest::newRow("matrix 90") << "  displaymatrix: rotation of 90.00 degrees\r\n" << 0 << true << -90;
        QTest::newRow("tag and matrix state one turn")
            << "    rotate          : 90\r\n      displaymatrix: rotation of -90.00 degrees\r\n"
            << 90 << true << 90;
        // The tag is still reported as 90, but a matrix decides the orientation even when its
        // angle is zero: -0.00 counts as a matrix and gives 0.
        QTest::newRow("matrix wins over a stale tag")
            << "rotate: 90\ndisplaymatrix: rotation of -0.00 degrees\n"
            << 90 << true << 0;
        QTest::newRow("neither") << "Duration: 00:00:01.00\r\nStream #0:0: Video: h264\r\n"
                                 << 0 << false << 0;
        QTest::newRow("nothing at all") << QString() << 0 << false << 0;
        QTest::newRow("Debian's ffprobe, LF") << QString::fromLatin1(kDebianOutput) << 0 << true << 90;
        // The angle is not folded into a half turn either way: 270 stays 270 and does not become
        // -90.
        QTest::newRow("LF, tag") << "    rotate : 270\n" << 270 << false << 270;
        // Negating -89.70 gives 89.70, and cutting the fraction leaves 89 where rounding would
        // give 90.
        QTest::newRow("fraction truncates toward zero") << "displaymatrix: rotation of -89.70 degrees\n"
                                                        << 0 << true << 89;
        QTest::newRow("tag not a number") << "rotate: ninety\n" << 0 << false << 0;
        QTest::newRow("later line replaces") << "rotate: 90\nrotate: 180\n" << 180 << false << 180;
        // A key counts only when it stands before the line's first colon. The first line has no
        // colon, and the other two have nothing in front of theirs, so none of the three is read.
        QTest::newRow("no colon, or a colon first")
            << "rotate 90\n: rotate: 90\n:displaymatrix: rotation of 90.00 degrees\n"
            << 0 << false << 0;
        // A displaymatrix line without an angle does not set hasDisplayMatrix, so the tag's 90
        // remains the answer.
        QTest::newRow("matrix without a number falls back to the tag")
            << "rotate: 90\ndisplaymatrix: unknown\n"
            << 90 << false << 90;
        QTest::newRow("output opening with a line end") << "\r\n    rotate : 270\r\n" << 270 << false << 270;
        // Only lines closed by a line end count, so the unfinished "rotate: 180" leaves the tag at
        // 0.
        QTest::newRow("last line without its end is not read") << "x: y\nrotate: 180" << 0 << false << 0;
    }
    void parse()
    {
        QFETCH(QString, output);
        QFETCH(int, tag);
        QFETCH(bool, matrix);
        QFETCH(int, orientation);
        const OrientationProbe::Result r = OrientationProbe::parse(output);
        QCOMPARE(r.rotateTag, tag);
        QCOMPARE(r.hasDisplayMatrix, matrix);
        QCOMPARE(r.orientation, orientation);
    }

    // ffprobe of the application directory before the one on the PATH.
    void findProgram()
    {
        QTemporaryDir appDir;
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        QVERIFY(!onPath.isEmpty());
        QCOMPARE(OrientationProbe::findProgram(appDir.path()), onPath);
        // A file of the right name without execute permission must be passed over in favour of the
        // PATH; the same file is chosen once the owner may execute it.
        QFile notExecutable(appDir.filePath(QStringLiteral("ffprobe")));
        QVERIFY(notExecutable.open(QIODevice::WriteOnly));
        notExecutable.close();
        QCOMPARE(OrientationProbe::findProgram(appDir.path()), onPath);
        notExecutable.setPermissions(notExecutable.permissions() | QFile::ExeOwner);
        QCOMPARE(OrientationProbe::findProgram(appDir.path()), appDir.filePath(QStringLiteral("ffprobe")));
    }

    // Stand-ins answering as ffprobe would, in the background.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("orientation");
        QTest::newRow("tag, CR LF") << QByteArray(
                                           "printf 'Metadata:\\r\\n    rotate          : 90\\r\\n' >&2\n")
                                    << true << 90;
        QTest::newRow("matrix, LF") << QByteArray(
                                           "printf '  displaymatrix: rotation of 90.00 degrees\\n' >&2\n")
                                    << true << -90;
        // The words are looked for on standard error only. The run still succeeds, with
        // orientation 0 because nothing was found there.
        QTest::newRow("only on standard output") << QByteArray("printf 'rotate : 90\\n'\n") << true << 0;
        // A non-zero exit code is still an answer, and what was written before it is used. Only
        // the next row, where the shell kills itself with a signal, counts as a failure.
        QTest::newRow("fails after its words")
            << QByteArray("printf 'rotate : 180\\n' >&2\nexit 1\n") << true << 180;
        QTest::newRow("crashes") << QByteArray("printf 'rotate : 180\\n' >&2\nkill -9 $$\n") << false << 0;
    }
    void answers()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, ok);
        QFETCH(int, orientation);
        OrientationProbe probe;
        probe.setProgram(writeProbe(QStringLiteral("ffprobe"), script));
        QSignalSpy done(&probe, &OrientationProbe::finished);
        probe.start(QStringLiteral("clip.mp4"));
        QVERIFY(done.wait(20000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), ok);
        QCOMPARE(done.at(0).at(1).toInt(), orientation);
    }

    // The media path reaches the probe absolute, so that a name opening with "-" is no option.
    void pathIsAbsolute()
    {
        const QString seen = mDir.filePath(QStringLiteral("seen.txt"));
        OrientationProbe probe;
        // The script stores its first argument, so the path has to come before any other. printf
        // '%s' adds no line end, which lets the file be compared with the path exactly.
        probe.setProgram(
            writeProbe(QStringLiteral("ffprobe"), "printf '%s' \"$1\" > '" + seen.toUtf8() + "'\n"));
        QSignalSpy done(&probe, &OrientationProbe::finished);
        probe.start(QStringLiteral("-i.mp4"));
        QVERIFY(done.wait(20000));
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QDir::current().absoluteFilePath(QStringLiteral("-i.mp4")));
    }

    // A probe that never answers is killed at the limit, once, and reported as failed.
    void hungProbeIsKilled()
    {
        OrientationProbe probe;
        // exec makes the shell become sleep, so the process id taken below is that of the sleeper.
        // Otherwise killing the shell would leave its sleep running.
        probe.setProgram(writeProbe(QStringLiteral("ffprobe"), "exec sleep 60\n"));
        probe.setTimeout(400);
        QSignalSpy done(&probe, &OrientationProbe::finished);
        QElapsedTimer clock;
        clock.start();
        probe.start(QStringLiteral("clip.mp4"));
        // Reaches the process as a child object of the probe; its id is taken now because QProcess
        // reports 0 once the process has ended.
        const auto *process = probe.findChild<QProcess *>();
        QVERIFY(process);
        const auto pid = pid_t(process->processId());
        QVERIFY(pid > 0);
        QVERIFY(probe.isRunning());
        QVERIFY(done.wait(20000));
        // Qt's coarse timers may fire 5% early, and 5% of 400 ms is 20 ms, hence 380. The upper
        // bound lies far below the script's 60 s, so the script cannot have ended by itself.
        QVERIFY2(clock.elapsed() >= 380 && clock.elapsed() < 15000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QVERIFY(!probe.isRunning());
        // Signal 0 sends nothing and only asks whether the process id exists. A killed child keeps
        // its id until its parent has waited for it, so the check is repeated.
        QTRY_VERIFY(::kill(pid, 0) != 0); // gone and reaped
        // Leaves time for a second finished signal, as the timeout and the death of the process
        // could each report one.
        QTest::qWait(100);
        QCOMPARE(done.count(), 1);
    }

    // Starting again drops the earlier probe and its answer.
    void restartDropsTheEarlierAnswer()
    {
        OrientationProbe probe;
        // The two scripts have different names, so writing the second does not change the file the
        // first shell may still be reading.
        probe.setProgram(writeProbe(QStringLiteral("slow"), "sleep 2\nprintf 'rotate : 90\\n' >&2\n"));
        QSignalSpy done(&probe, &OrientationProbe::finished);
        probe.start(QStringLiteral("first.mp4"));
        probe.setProgram(writeProbe(QStringLiteral("fast"), "printf 'rotate : 180\\n' >&2\n"));
        probe.start(QStringLiteral("second.mp4"));
        QVERIFY(done.wait(20000));
        // The first script would speak after 2 s. Waiting 2.5 s beyond the second answer gives a
        // late 90 time to arrive and raise the count to 2.
        QTest::qWait(2500);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(1).toInt(), 180);
    }

    // Without a probe the answer is a failure, at once, not at the limit.
    void missingProbe_data()
    {
        QTest::addColumn<bool>("injected");
        QTest::newRow("injected path that does not exist") << true;
        QTest::newRow("none in the application directory nor on the PATH") << false;
    }
    void missingProbe()
    {
        QFETCH(bool, injected);
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        OrientationProbe probe;
        if (injected)
            probe.setProgram(mDir.filePath(QStringLiteral("none/ffprobe")));
        else
            qputenv("PATH", empty.path().toUtf8());
        QSignalSpy done(&probe, &OrientationProbe::finished);
        // The limit is longer than the 20 s wait below, so a failure reported only at the limit
        // would fail the test.
        probe.setTimeout(60000);
        probe.start(QStringLiteral("clip.mp4"));
        // Restored before the first check, because a failing QVERIFY returns from the function and
        // would leave later tests without their PATH. The search for the program therefore has to
        // happen inside start().
        qputenv("PATH", path);
        // The count is looked at first: if finished was already emitted during start(), wait()
        // would sit waiting for another one.
        QVERIFY(done.count() == 1 || done.wait(20000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), false);
    }

    // Debian's own ffprobe on clips that ffmpeg wrote.
    void realProbe_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<int>("orientation");
        QTest::newRow("upright") << 0 << 0;
        // The answer -90 is what a matrix of 90 gives in the parse rows; a rotate tag of 90 alone
        // would give 90.
        QTest::newRow("rotation metadata") << 90 << -90;
    }
    void realProbe()
    {
        QFETCH(int, rotate);
        QFETCH(int, orientation);
        const QString clip = TestClips::make(mDir.path(), QStringLiteral("clip.mp4"), 0.2, rotate);
        QVERIFY(!clip.isEmpty());
        OrientationProbe probe;
        QSignalSpy done(&probe, &OrientationProbe::finished);
        // No program is set here, so the probe has to find ffprobe by itself.
        probe.start(clip);
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QCOMPARE(done.at(0).at(1).toInt(), orientation);
    }
};

// The probe needs an event loop for its process and timer but no display, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestOrientationProbe)
#include "tst_orientationprobe.moc"
