/*
 * Tests how a video's rotation is read from ffprobe's JSON, and how the process that gives it is
 * found, run, bounded and ended. The parser is fed byte arrays directly. The process tests write
 * small shell scripts into a shared temporary folder, hand one to a RotationProbe, start it and
 * wait for its finished signal, whose two arguments are success and orientation. The last tests
 * use clips written by TestClips and set no program, so they need a real ffprobe on the machine.
 */
#include "common/rotationprobe.h"
#include "testclips.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>

namespace {

// What Debian's ffprobe answers for a turned phone video.
const char kDebianOutput[] = R"({
    "programs": [

    ],
    "streams": [
        {
            "side_data_list": [
                {
                    "side_data_type": "Display Matrix",
                    "rotation": -90
                }
            ]
        }
    ]
}
)";

// The answer with a rotation of the given JSON text.
QByteArray withRotation(const QByteArray &rotation)
{
    // The text is pasted in unquoted, so the caller chooses the JSON type: 90 gives a number,
    // "\"nan\"" gives a string.
    return R"({"streams":[{"side_data_list":[{"side_data_type":"Display Matrix","rotation":)" + rotation +
           "}]}]}";
}

} // namespace

class TestRotationProbe : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests and rows of the run: a script written under a name already used replaces
    // the earlier one.
    QTemporaryDir mDir;

    // A stand-in for ffprobe: a shell script in the test's folder.
    QString writeProbe(const QString &name, const QByteArray &script)
    {
        // Gives the script's path, or an empty string if the file cannot be opened.
        const QString path = mDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write("#!/bin/sh\n" + script);
        // Closed before anything runs it: the buffered bytes must reach the file, and Linux
        // refuses to execute a file that is still open for writing.
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }

private Q_SLOTS:
    // Only the display matrix of the first video stream's side data turns the picture: the
    // file's own tags say nothing here, whatever their names.
    void parse_data()
    {
        // The expected orientation is the matrix rotation negated, taken modulo 360 with its sign
        // kept and cut to a whole number. So -450 becomes 450 and then 90, and -89.7 becomes 89.
        // Where no usable matrix is found the row expects false and 0.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("matrix");
        QTest::addColumn<int>("orientation");
        QTest::newRow("Debian's ffprobe, matrix -90") << QByteArray(kDebianOutput) << true << 90;
        QTest::newRow("matrix 90") << withRotation("90") << true << -90;
        QTest::newRow("matrix as text") << withRotation("\"-180.0\"") << true << 180;
        QTest::newRow("fraction truncates toward zero") << withRotation("-89.7") << true << 89;
        QTest::newRow("beyond a turn, within one") << withRotation("-450") << true << 90;
        // Here -99999999999 leaves -279 after whole turns. The remainder has to be taken before
        // the conversion to int, which could not hold the full angle.
        QTest::newRow("huge angle stays within a turn")
            << withRotation("99999999999") << true << int(std::trunc(std::fmod(-99999999999.0, 360.0)));
        QTest::newRow("not a number") << withRotation("\"ninety\"") << false << 0;
        // Qt's text to double conversion accepts "nan" and "inf" as valid, so a successful
        // conversion is not enough: the value must also be finite before it goes through the
        // remainder and into an int.
        QTest::newRow("NaN as text") << withRotation("\"nan\"") << false << 0;
        QTest::newRow("infinite as text") << withRotation("\"inf\"") << false << 0;
        QTest::newRow("too large for a double") << withRotation("1e999") << false << 0;
        QTest::newRow("other side data") << QByteArray(R"({"streams":[{"side_data_list":[
            {"side_data_type":"Stereo 3D","rotation":90}]}]})")
                                         << false << 0;
        QTest::newRow("tags of the file and the stream do not turn") << QByteArray(R"({"format":{"tags":
            {"displaymatrix":"90","rotate":"90"}},"streams":[{"tags":{"rotate":"90","displaymatrix":"90"}}]})")
                                                                     << false << 0;
        // Were the second entry taken instead, the result would be -180.
        QTest::newRow("first matrix counts") << QByteArray(R"({"streams":[{"side_data_list":[
            {"side_data_type":"Display Matrix","rotation":-90},
            {"side_data_type":"Display Matrix","rotation":180}]}]})")
                                             << true << 90;
        QTest::newRow("no streams") << QByteArray(R"({"programs":[],"streams":[]})") << false << 0;
        QTest::newRow("not JSON") << QByteArray("displaymatrix: rotation of -90.00 degrees\n") << false << 0;
        QTest::newRow("nothing at all") << QByteArray() << false << 0;
    }
    void parse()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, matrix);
        QFETCH(int, orientation);
        const RotationProbe::Result r = RotationProbe::parse(json);
        QCOMPARE(r.hasDisplayMatrix, matrix);
        QCOMPARE(r.orientation, orientation);
    }

    // ffprobe of the application directory before the one on the PATH.
    void findProgram()
    {
        QTemporaryDir appDir;
        // The fallback cases need an ffprobe on the PATH, so the test fails here on a machine
        // without one.
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        QVERIFY(!onPath.isEmpty());
        QCOMPARE(RotationProbe::findProgram(appDir.path()), onPath);
        // A file of the right name without the execute bit is passed over for the PATH. Setting
        // the bit on the same file is what makes it win.
        QFile notExecutable(appDir.filePath(QStringLiteral("ffprobe")));
        QVERIFY(notExecutable.open(QIODevice::WriteOnly));
        notExecutable.close();
        QCOMPARE(RotationProbe::findProgram(appDir.path()), onPath);
        notExecutable.setPermissions(notExecutable.permissions() | QFile::ExeOwner);
        QCOMPARE(RotationProbe::findProgram(appDir.path()), appDir.filePath(QStringLiteral("ffprobe")));
    }

    // Stand-ins answering as ffprobe would, in the background.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("orientation");
        // Single quotes keep the shell away from the JSON, whose own quotes are double, and the
        // '%s' format prints it unchanged.
        QTest::newRow("matrix") << QByteArray("printf '%s' '" + withRotation("-90") + "'\n") << true << 90;
        QTest::newRow("only on standard error")
            << QByteArray("printf '%s' '" + withRotation("-90") + "' >&2\n") << true << 0;
        // A non-zero exit code alone does not spoil the answer: what was printed is still parsed,
        // 180 giving -180. In the next row the script kills itself with a signal, and the same
        // output is discarded.
        QTest::newRow("fails after its words")
            << QByteArray("printf '%s' '" + withRotation("180") + "'\nexit 1\n") << true << -180;
        QTest::newRow("crashes") << QByteArray("printf '%s' '" + withRotation("180") + "'\nkill -9 $$\n")
                                 << false << 0;
    }
    void answers()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, ok);
        QFETCH(int, orientation);
        RotationProbe probe;
        probe.setProgram(writeProbe(QStringLiteral("ffprobe"), script));
        QSignalSpy done(&probe, &RotationProbe::finished);
        probe.start(QStringLiteral("clip.mp4"));
        // The spy waits for a signal emitted from now on, so this relies on finished coming
        // through the event loop after start has returned.
        QVERIFY(done.wait(20000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), ok);
        QCOMPARE(done.at(0).at(1).toInt(), orientation);
    }

    // The media path reaches the probe last and absolute, so that a name opening with "-" is no
    // option.
    void pathIsAbsolute()
    {
        const QString seen = mDir.filePath(QStringLiteral("seen.txt"));
        RotationProbe probe;
        // The empty loop walks over the arguments and leaves the last one in $last. It goes to a
        // file, not to standard output, so the probe gets no JSON and its verdict is not checked.
        probe.setProgram(
            writeProbe(QStringLiteral("ffprobe"),
                       "for last; do :; done\nprintf '%s' \"$last\" > '" + seen.toUtf8() + "'\n"));
        QSignalSpy done(&probe, &RotationProbe::finished);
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
        RotationProbe probe;
        // With exec the sleep takes over the shell's process id, so the kill reaches the sleeper
        // itself and not just a shell waiting for it.
        probe.setProgram(writeProbe(QStringLiteral("ffprobe"), "exec sleep 60\n"));
        probe.setTimeout(400);
        QSignalSpy done(&probe, &RotationProbe::finished);
        QElapsedTimer clock;
        clock.start();
        probe.start(QStringLiteral("clip.mp4"));
        // Found through Qt's parent and child tree, so the process must stay a descendant of the
        // probe. Its id is read now because QProcess reports 0 once the process has ended.
        const auto *process = probe.findChild<QProcess *>();
        QVERIFY(process);
        const auto pid = pid_t(process->processId());
        QVERIFY(pid > 0);
        QVERIFY(probe.isRunning());
        QVERIFY(done.wait(20000));
        // The lower bound leaves 5 % under the 400 ms limit, as a coarse Qt timer may fire that
        // much early. The upper one lies far below the 60 s sleep.
        QVERIFY2(clock.elapsed() >= 380 && clock.elapsed() < 15000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QVERIFY(!probe.isRunning());
        // Signal 0 only asks whether the process exists. A killed child that has not been waited
        // for still counts as existing, so this also proves the reaping.
        QTRY_VERIFY(::kill(pid, 0) != 0); // gone and reaped
        // Time for a second finished signal to show up, such as one from the killed process's own
        // end.
        QTest::qWait(100);
        QCOMPARE(done.count(), 1);
    }

    // Starting again drops the earlier probe and its answer.
    void restartDropsTheEarlierAnswer()
    {
        RotationProbe probe;
        probe.setProgram(
            writeProbe(QStringLiteral("slow"), "sleep 2\nprintf '%s' '" + withRotation("-90") + "'\n"));
        QSignalSpy done(&probe, &RotationProbe::finished);
        probe.start(QStringLiteral("first.mp4"));
        // A different file name, so the script of the first probe is not overwritten while its
        // shell may still be reading it.
        probe.setProgram(writeProbe(QStringLiteral("fast"), "printf '%s' '" + withRotation("-180") + "'\n"));
        probe.start(QStringLiteral("second.mp4"));
        QVERIFY(done.wait(20000));
        // Outlasts the first script's 2 s sleep, so a late answer from it would be counted. The
        // two angles differ, 90 against 180, to show whose answer arrived.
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
        RotationProbe probe;
        if (injected)
            probe.setProgram(mDir.filePath(QStringLiteral("none/ffprobe")));
        else
            qputenv("PATH", empty.path().toUtf8());
        QSignalSpy done(&probe, &RotationProbe::finished);
        // Longer than the 20 s wait below, so a failure reported only at the limit would not pass.
        probe.setTimeout(60000);
        probe.start(QStringLiteral("clip.mp4"));
        // Put back before the first check, since a failing check leaves the function at once and
        // later tests need the real PATH.
        qputenv("PATH", path);
        // The failure may be signalled inside start already; waiting then would look for a second
        // signal and time out.
        QVERIFY(done.count() == 1 || done.wait(20000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), false);
    }

    // The probe runs within its memory bound (the shell's "ulimit -d" is in KiB).
    void probeIsBounded()
    {
        const QString seen = mDir.filePath(QStringLiteral("bound.txt"));
        RotationProbe probe;
        probe.setProgram(writeProbe(QStringLiteral("ffprobe"), "ulimit -d > '" + seen.toUtf8() + "'\n"));
        QSignalSpy done(&probe, &RotationProbe::finished);
        probe.start(QStringLiteral("clip.mp4"));
        QVERIFY(done.wait(20000));
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An unbounded process would print "unlimited", which converts to 0 and fails the
        // comparison.
        QCOMPARE(file.readAll().trimmed().toLongLong(), RotationProbe::kMemoryBytes / 1024);
    }

    // A list of other files named as a video (a concatenation list naming a turned clip beside
    // it) is not followed: the probe reads the file as itself, and finds no video in it.
    void listOfFilesIsNotFollowed()
    {
        QTemporaryDir dir;
        QVERIFY(!TestClips::make(dir.path(), QStringLiteral("turned.mp4"), 0.2, 90).isEmpty());
        QFile list(dir.filePath(QStringLiteral("lesson.mkv")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("ffconcat version 1.0\nfile turned.mp4\n");
        list.close();
        RotationProbe probe;
        QSignalSpy done(&probe, &RotationProbe::finished);
        probe.start(list.fileName());
        QVERIFY(done.wait(20000));
        // Following the list would give -90, as realProbe shows for a clip made with 90. Only the
        // orientation is checked, not whether the probe reports success.
        QCOMPARE(done.at(0).at(1).toInt(), 0);
    }

    // Debian's own ffprobe on clips that ffmpeg wrote.
    void realProbe_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<int>("orientation");
        QTest::newRow("upright") << 0 << 0;
        QTest::newRow("rotation metadata") << 90 << -90;
    }
    void realProbe()
    {
        QFETCH(int, rotate);
        QFETCH(int, orientation);
        const QString clip = TestClips::make(mDir.path(), QStringLiteral("clip.mp4"), 0.2, rotate);
        QVERIFY(!clip.isEmpty());
        RotationProbe probe;
        QSignalSpy done(&probe, &RotationProbe::finished);
        probe.start(clip);
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QCOMPARE(done.at(0).at(1).toInt(), orientation);
    }
};

// QProcess and the spies need an event loop but no window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestRotationProbe)
#include "tst_rotationprobe.moc"
