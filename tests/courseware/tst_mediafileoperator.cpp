#include "common/boundedprocess.h"
#include "copyof.h"
#include "courseware/mediafileoperator.h"
#include "documentfilesrig.h"
#include "logcapture.h"
#include "testclips.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

// The media operator with a stand-in player at <application directory>/Moxiren that records
// its arguments and every byte of its input (fakeplayer.cpp).
class TestMediaFileOperator : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> mEnv;

    QString player() const { return mEnv->appFile(QStringLiteral("Moxiren")); }
    // The player was given the program's own copy of the file as its one argument.
    bool playsCopyOf(const QString &path)
    {
        const QList<QByteArray> args = recorded(".args").split('\n');
        return args.size() == 3 && args.at(1).isEmpty() && isCopyOf(QString::fromUtf8(args.first()), path);
    }

    QByteArray recorded(const char *suffix) const
    {
        QFile file(player() + QLatin1String(suffix));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QList<qint64> pids() const
    {
        QList<qint64> out;
        for (const QByteArray &line : recorded(".pid").split('\n'))
            if (!line.isEmpty())
                out << line.toLongLong();
        return out;
    }
    static bool isAlive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }

    // Plays the path and waits until the player runs.
    bool startPlayer(MediaFileOperator &op, LogCapture &log)
    {
        op.play();
        return log.waitFor(QStringLiteral("ready"), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv.reset(new TestEnv);
        QCOMPARE(MediaFileOperator::playerProgram(), player());
        // Real media: the operator hands the player nothing else.
        const QString videos = mEnv->dataFile(QStringLiteral("files/video"));
        QVERIFY(QDir().mkpath(videos));
        QVERIFY(!TestClips::make(videos, QStringLiteral("Unit 1 & 2.mp4"), 0.5).isEmpty());
        QVERIFY(!TestClips::make(mEnv->dataDir(), QStringLiteral("clip.mp4"), 0.5).isEmpty());
        QVERIFY(!TestClips::makeAudio(mEnv->dataDir(), QStringLiteral("song.mp3"), 0.5).isEmpty());
    }

    // Files pushed under a media name: only real audio and video reach the player; the rest is
    // refused, logged and reported closed without a player ever starting.
    void onlyRealMediaReachThePlayer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: the real file made in initTestCase
        QTest::addColumn<bool>("plays");
        QTest::newRow("real mp4") << "clip.mp4" << QByteArray() << true;
        QTest::newRow("real mp3") << "song.mp3" << QByteArray() << true;
        QTest::newRow("edit list named mp4")
            << "edl.mp4" << QByteArray("# mpv EDL v0\n/etc/hostname,0,1\n") << false;
        QTest::newRow("playlist named mp4")
            << "list.mp4" << QByteArray("#EXTM3U\n#EXTINF:1,x\nhttp://127.0.0.1:9/x.mp4\n") << false;
        QTest::newRow("bare playlist named mp3") << "list.mp3" << QByteArray("/etc/hostname\n") << false;
        QTest::newRow("web page named mp4")
            << "page.mp4" << QByteArray("<!DOCTYPE html><html></html>") << false;
    }
    void onlyRealMediaReachThePlayer()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, plays);
        const QString path = mEnv->dataFile(name);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        LogCapture log;
        MediaFileOperator op(path);
        QSignalSpy closed(&op, &MediaFileOperator::closed_by_user);
        if (plays) {
            QVERIFY(startPlayer(op, log));
            QVERIFY(playsCopyOf(path));
            op.close();
            QVERIFY(closed.wait(10000));
            return;
        }
        QVERIFY(!op.play());
        QVERIFY(closed.wait(10000));
        QCOMPARE(closed.size(), 1);
        QVERIFY(log.count(QStringLiteral("media refused (")) == 1);
        QCOMPARE(recorded(".args"), QByteArray());
    }

    void init()
    {
        QFile::remove(player());
        QVERIFY(QFile::copy(QStringLiteral(FAKE_PLAYER), player()));
        for (const char *suffix : {".args", ".input", ".pid", ".limit"})
            QFile::remove(player() + QLatin1String(suffix));
    }

    // "close" is the 7 bytes close CR LF, logged with its size first; the player's exit is the
    // report that the file was closed.
    void closeWritesOneLineAndTheExitReports()
    {
        LogCapture log;
        const QString path = mEnv->dataFile(QStringLiteral("files/video/Unit 1 & 2.mp4"));
        MediaFileOperator op(path);
        QSignalSpy closed(&op, &MediaFileOperator::closed_by_user);
        QVERIFY(startPlayer(op, log));
        QVERIFY(playsCopyOf(path));

        QVERIFY(op.close());
        QVERIFY(closed.wait(10000));
        QCOMPARE(recorded(".input"), QByteArray("close\r\n"));
        const QStringList lines = log.lines();
        const int size = lines.indexOf(QStringLiteral("write size: 7"));
        QVERIFY(size >= 0);
        QCOMPARE(lines.value(size + 1), QStringLiteral("close"));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().toString(), path);
        QVERIFY(log.contains(QStringLiteral("media processFinished: 0 file: ") + path));
    }

    // The player decodes a file from outside: it runs within the kernel's memory bound for
    // players, and one stuck in its work (it ignores "close", the end of its input and termination
    // signals) is killed a few seconds after the close, which then reports as ever, without
    // telling the teacher the file could not be opened.
    void playerIsBoundedAndEndedAfterClose()
    {
        qputenv("FAKE_PLAYER_STUCK", "1");
        LogCapture log;
        const QString path = mEnv->dataFile(QStringLiteral("clip.mp4"));
        MediaFileOperator op(path);
        QSignalSpy closed(&op, &MediaFileOperator::closed_by_user);
        const bool started = startPlayer(op, log);
        qunsetenv("FAKE_PLAYER_STUCK");
        QVERIFY(started);
        QTRY_COMPARE(recorded(".limit"), QByteArray::number(BoundedProcess::kPlayerMemoryBytes));
        QTRY_COMPARE(pids().size(), 1);
        const qint64 pid = pids().first();

        QVERIFY(op.close());
        QVERIFY(closed.wait(BoundedProcess::kLeaveMs + 5000));
        QVERIFY(!isAlive(pid));
        QVERIFY(log.contains(player() + QStringLiteral(" did not leave when told to, killed")));
        QCOMPARE(log.count(QStringLiteral("media cannot be played")), 0);
    }

    void wordsAreLines_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("fast_forward") << "fast_forward" << QByteArray("ff\r\n");
        QTest::newRow("fast_backward") << "fast_backward" << QByteArray("fb\r\n");
        QTest::newRow("pause") << "pause" << QByteArray("pause\r\n");
        QTest::newRow("resume") << "resume" << QByteArray("resume\r\n");
        QTest::newRow("volume_up") << "volume_up" << QByteArray("volume_up\r\n");
        QTest::newRow("volume_down") << "volume_down" << QByteArray("volume_down\r\n");
        QTest::newRow("page_down") << "page_down" << QByteArray();
        QTest::newRow("zoom_in") << "zoom_in" << QByteArray();
    }

    // Each word is exactly its line; the words that mean nothing to a player write nothing.
    void wordsAreLines()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, bytes);
        LogCapture log;
        MediaFileOperator op(mEnv->dataFile(QStringLiteral("song.mp3")));
        QVERIFY(startPlayer(op, log));
        QVERIFY(DocumentFilesRig::callOperation(&op, operation));
        // A marker behind the word shows when everything before it has arrived.
        op.close();
        QTRY_VERIFY_WITH_TIMEOUT(recorded(".input").endsWith("close\r\n"), 10000);
        QCOMPARE(recorded(".input"), bytes + "close\r\n");
        if (!bytes.isEmpty())
            QVERIFY(log.contains(QString::fromLatin1(bytes.trimmed())));
    }

    // A second play of the same operator starts no second player.
    void secondPlayStartsNothing()
    {
        LogCapture log;
        MediaFileOperator op(mEnv->dataFile(QStringLiteral("clip.mp4")));
        QVERIFY(startPlayer(op, log));
        QVERIFY(op.play());
        op.resume();
        op.close();
        QTRY_VERIFY_WITH_TIMEOUT(recorded(".input").endsWith("close\r\n"), 10000);
        QCOMPARE(pids().size(), 1);
        QCOMPARE(recorded(".input"), QByteArray("resume\r\nclose\r\n"));
    }

    // The player ends on its own (end of the file, or closed on screen): the same report, once,
    // and the player's output has been read and logged on the way.
    void playerEndingByItselfReports()
    {
        LogCapture log;
        const QString path = mEnv->dataFile(QStringLiteral("clip.mp4"));
        MediaFileOperator op(path);
        QSignalSpy closed(&op, &MediaFileOperator::closed_by_user);
        QVERIFY(startPlayer(op, log));
        QVERIFY(log.contains(QStringLiteral("readyFromClient")));
        QTRY_COMPARE(pids().size(), 1);
        QCOMPARE(::kill(pid_t(pids().first()), SIGTERM), 0);
        QVERIFY(closed.wait(10000));
        QCOMPARE(closed.first().first().toString(), path);
        QTest::qWait(200);
        QCOMPARE(closed.size(), 1);
        // Words after the player has gone are dropped, not written into nothing.
        op.pause();
        QVERIFY(log.contains(QStringLiteral("media player not running, dropped: pause")));
    }

    void playerThatCannotStartReports_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << false;
        QTest::newRow("not executable") << true;
    }

    // Without a running player nothing would ever report: the operator reports at once, after
    // play() has returned (the executor registers it only then).
    void playerThatCannotStartReports()
    {
        QFETCH(bool, present);
        QFile::remove(player());
        if (present) {
            QFile file(player());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a program\n");
        }
        LogCapture log;
        const QString path = mEnv->dataFile(QStringLiteral("clip.mp4"));
        MediaFileOperator op(path);
        QSignalSpy closed(&op, &MediaFileOperator::closed_by_user);
        QVERIFY(op.play());
        QCOMPARE(closed.size(), 0);
        QVERIFY(closed.wait(10000));
        QCOMPARE(closed.first().first().toString(), path);
        QCOMPARE(log.count(QStringLiteral("processError")), 1);
        op.close();
        QVERIFY(!log.lines().contains(QStringLiteral("write size: 7")));
        QTest::qWait(100);
        QCOMPARE(closed.size(), 1);
    }

    // Words before any play have no player to go to.
    void wordsBeforePlayWriteNothing()
    {
        LogCapture log;
        MediaFileOperator op(mEnv->dataFile(QStringLiteral("clip.mp4")));
        op.pause();
        QVERIFY(op.close());
        QVERIFY(!log.contains(QStringLiteral("pause")));
        QVERIFY(!log.contains(QStringLiteral("write size: 7")));
        QVERIFY(pids().isEmpty());
    }

    // With the real player: what it reports is read and logged, and "close" ends it.
    void withTheRealPlayer()
    {
        QFile::remove(player());
        QVERIFY(QFile::copy(QStringLiteral(MOXIREN_PROGRAM), player()));
        QTemporaryDir clips;
        const QString clip = TestClips::make(clips.path(), QStringLiteral("unit one.mp4"), 30);
        QVERIFY(!clip.isEmpty());
        LogCapture log;
        MediaFileOperator op(clip);
        QSignalSpy closed(&op, &MediaFileOperator::closed_by_user);
        op.play();
        QVERIFY(log.waitFor(QStringLiteral("video: yes"), 20000));
        op.pause();
        QVERIFY(log.waitFor(QStringLiteral("paused: yes"), 20000));
        op.close();
        QVERIFY(closed.wait(20000));
        QVERIFY(log.contains(QStringLiteral("media processFinished: 0 file: ") + clip));
    }

    // The containers a teacher's phone or a school's courseware holds, made by ffmpeg: each one
    // pushed is handed to the real player and plays to its end, sound or picture as it holds.
    void everyRealContainerPlays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<bool>("video");
        const QStringList none;
        QTest::newRow("Matroska") << "clip.mkv" << none << true;
        QTest::newRow("Matroska audio") << "song.mka" << none << false;
        QTest::newRow("WebM") << "clip.webm" << QStringList{"-c:v", "libvpx", "-c:a", "libopus"} << true;
        QTest::newRow("MP4") << "clip.mp4" << none << true;
        QTest::newRow("QuickTime") << "clip.mov" << none << true;
        QTest::newRow("3GP") << "clip.3gp"
                             << QStringList{"-s", "176x144", "-c:v", "h263", "-c:a", "aac", "-ar", "8000", "-ac", "1"}
                             << true;
        QTest::newRow("AVI") << "clip.avi" << none << true;
        QTest::newRow("MPEG-TS") << "clip.ts" << none << true;
        QTest::newRow("MPEG-PS") << "clip.mpg" << none << true;
        QTest::newRow("Ogg video") << "clip.ogv" << QStringList{"-c:v", "libtheora", "-c:a", "libvorbis"} << true;
        QTest::newRow("FLV") << "clip.flv" << none << true;
        QTest::newRow("Windows Media video") << "clip.wmv" << none << true;
        QTest::newRow("Windows Media audio") << "song.wma" << none << false;
        QTest::newRow("MP3") << "song.mp3" << none << false;
        QTest::newRow("AAC in MP4") << "song.m4a" << none << false;
        QTest::newRow("WAV") << "song.wav" << none << false;
        QTest::newRow("FLAC") << "song.flac" << none << false;
        QTest::newRow("Ogg Vorbis") << "song.ogg" << QStringList{"-c:a", "libvorbis"} << false;
        QTest::newRow("Opus") << "song.opus" << none << false;
    }
    void everyRealContainerPlays()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codecs);
        QFETCH(bool, video);
        QFile::remove(player());
        QVERIFY(QFile::copy(QStringLiteral(MOXIREN_PROGRAM), player()));
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QStringList args{"-v", "error", "-y"};
        if (video)
            args << QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.3"};
        args << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=0.3"} << codecs << path;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

        LogCapture log;
        MediaFileOperator op(path);
        QSignalSpy closed(&op, &MediaFileOperator::closed_by_user);
        QVERIFY(op.play());
        QVERIFY(log.waitFor(video ? QStringLiteral("video: yes") : QStringLiteral("video: no"), 20000));
        QVERIFY(closed.wait(20000));
        QVERIFY(log.contains(QStringLiteral("end of file")));
        QVERIFY(log.contains(QStringLiteral("media processFinished: 0 file: ") + path));
    }

    // A file that cannot be played (text named .mp4, refused before the player): the teacher reads
    // on the screen that it cannot be opened; a player that ends normally shows nothing.
    void unplayableFileSaysSo_data()
    {
        QTest::addColumn<bool>("real");
        QTest::newRow("player ending with 0") << false;
        QTest::newRow("text named mp4, real player") << true;
    }
    void unplayableFileSaysSo()
    {
        QFETCH(bool, real);
        if (real) {
            QFile::remove(player());
            QVERIFY(QFile::copy(QStringLiteral(MOXIREN_PROGRAM), player()));
        }
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("lesson.mp4"));
        if (real) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is not a video at all\n");
        } else {
            // A real clip: the stand-in player is started with it and ends with 0.
            path = TestClips::make(dir.path(), QStringLiteral("lesson.mp4"), 0.5);
            QVERIFY(!path.isEmpty());
        }
        LogCapture log;
        MediaFileOperator op(path);
        QSignalSpy closed(&op, &MediaFileOperator::closed_by_user);
        op.play();
        if (!real) {
            QVERIFY(log.waitFor(QStringLiteral("ready"), 10000));
            op.close();
        }
        QVERIFY(closed.wait(20000));
        const auto toasts = [] {
            QStringList texts;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() != QLatin1String("mediaOpenFailedToast") || !widget->isVisible())
                    continue;
                for (const QLabel *label : widget->findChildren<QLabel *>())
                    texts << label->text();
            }
            return texts;
        };
        if (real) {
            // Refused by its contents before any player sees it.
            QCOMPARE(log.count(QStringLiteral("media refused (")), 1);
            QVERIFY(!log.contains(QStringLiteral("media processFinished: 0 file: ") + path));
            QCOMPARE(toasts(), QStringList{QStringLiteral("文件无法打开")});
        } else {
            QVERIFY(log.contains(QStringLiteral("media processFinished: 0 file: ") + path));
            QVERIFY(toasts().isEmpty());
        }
    }

    // A long video is copied off the GUI thread: play() returns at once and the screen's events
    // run while the copy is made; the player then gets the copy. Closed or disposed of before the
    // copy is done, no player starts and no copy is left behind.
    void largeVideoIsCopiedOffTheGuiThread_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("played") << QStringLiteral("played");
        QTest::newRow("closed while copying") << QStringLiteral("closed");
        QTest::newRow("disposed of while copying") << QStringLiteral("disposed");
    }
    void largeVideoIsCopiedOffTheGuiThread()
    {
        QFETCH(QString, end);
        QTemporaryDir dir;
        const QString path = TestClips::make(dir.path(), QStringLiteral("long lesson.mp4"), 0.5);
        QVERIFY(!path.isEmpty());
        {
            // A clip with a long tail: still a video by its contents, and slow to copy.
            QFile file(path);
            QVERIFY(file.resize(512LL << 20));
        }
        const auto copiesOf = [&] {
            QStringList found;
            QDirIterator it(FileOperator::copiesFolder(), {QStringLiteral("long lesson.mp4")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            return found;
        };
        LogCapture log;
        auto op = std::make_unique<MediaFileOperator>(path);
        QSignalSpy closed(op.get(), &MediaFileOperator::closed_by_user);
        QVERIFY(op->play());
        QVERIFY(op->isCopying());
        QVERIFY(pids().isEmpty());
        if (end == QLatin1String("played")) {
            int turns = 0;
            QVERIFY(QTest::qWaitFor([&] { return ++turns && !op->isCopying(); }, 60000));
            QVERIFY2(turns > 1, "the event loop ran while the copy was made");
            QVERIFY(log.waitFor(QStringLiteral("ready"), 10000));
            QVERIFY(playsCopyOf(path));
            op->close();
            QVERIFY(closed.wait(10000));
            QTRY_VERIFY_WITH_TIMEOUT(copiesOf().isEmpty(), 10000);
            return;
        }
        if (end == QLatin1String("closed")) {
            QVERIFY(op->close());
            QVERIFY(!op->isCopying());
            QVERIFY(closed.wait(10000));
        } else {
            op.reset();
        }
        // The pool thread finishes its copy and removes it.
        QVERIFY(
            QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 60000));
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(copiesOf().isEmpty());
        QVERIFY(pids().isEmpty());
        QCOMPARE(closed.size(), end == QLatin1String("closed") ? 1 : 0);
    }

    // The executor disposing of an operator (closing all files) ends its player with it.
    void disposingEndsThePlayer()
    {
        LogCapture log;
        auto op = std::make_unique<MediaFileOperator>(mEnv->dataFile(QStringLiteral("clip.mp4")));
        QSignalSpy closed(op.get(), &MediaFileOperator::closed_by_user);
        QVERIFY(startPlayer(*op, log));
        QTRY_COMPARE(pids().size(), 1);
        const qint64 pid = pids().first();
        op.reset();
        QVERIFY(!isAlive(pid));
        QCOMPARE(closed.size(), 0);
    }
};

QTEST_MAIN(TestMediaFileOperator)
#include "tst_mediafileoperator.moc"
