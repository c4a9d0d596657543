#include "common/mediacost.h"
#include "common/mpvplayer.h"
#include "foundation/videowidget.h"
#include "testclips.h"
#include "testenv.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QStringList g_destructorLines;
QtMessageHandler g_previousHandler = nullptr;

void captureDestructorLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("~VideoWidget")))
        g_destructorLines << message;
    g_previousHandler(type, context, message);
}

} // namespace

// libmpv with the null video and audio outputs (the offscreen platform has no native windows).
class TestVideoWidget : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> mEnv;
    QTemporaryDir mClips;
    QString mShort;   // 0.4 s
    QString mLong;    // 10 s
    QString mRotated; // 10 s, rotation metadata

    // mpv and the probe start slowly on a loaded machine: every wait for them is long (a wait
    // ends as soon as its signal comes), and the clips that tests stop themselves play long
    // enough that none ends by itself while a test still looks at it.
    static constexpr int kWaitMs = 20000;

    void writeFakeProbe(const QByteArray &script)
    {
        QFile file(mEnv->appFile(QStringLiteral("ffprobe")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv.reset(new TestEnv);
        mShort = TestClips::make(mClips.path(), QStringLiteral("short.mp4"), 0.4);
        mLong = TestClips::make(mClips.path(), QStringLiteral("long.mp4"), 10.0);
        mRotated = TestClips::make(mClips.path(), QStringLiteral("rotated.mp4"), 10.0, 90);
        QVERIFY(!mShort.isEmpty() && !mLong.isEmpty() && !mRotated.isEmpty());
    }
    void cleanup() { QFile::remove(mEnv->appFile(QStringLiteral("ffprobe"))); }

    void playsToTheEnd()
    {
        VideoWidget widget;
        widget.resize(320, 240);
        widget.show();
        QVERIFY(!widget.isPlaying());
        QVERIFY(!widget.player());
        QSignalSpy stopped(&widget, &VideoWidget::stopped);
        QSignalSpy probed(&widget, &VideoWidget::rotationProbed);
        widget.play(mShort);
        QVERIFY(widget.player() && widget.player()->isValid());
        QSignalSpy ended(widget.player(), &MpvPlayer::endOfFile);
        QSignalSpy started(widget.player(), &MpvPlayer::started);
        QVERIFY(widget.isPlaying());
        QVERIFY(stopped.wait(kWaitMs));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(started.count(), 1);
        QVERIFY(!widget.isPlaying());
        QVERIFY(widget.player()->duration() >= 300);
        QTRY_COMPARE_WITH_TIMEOUT(probed.count(), 1, kWaitMs);
        QCOMPARE(probed.at(0).at(0).toBool(), true);
        QCOMPARE(probed.at(0).at(1).toInt(), 0);
    }

    // A PC whose sound output cannot start (here: ALSA without its configuration): the clip
    // still plays to its end, silently, and that is logged once.
    void withoutSoundOutputTheClipPlaysSilently()
    {
        qputenv("ANSWER_MPV_AUDIO_OUTPUT", "alsa");
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(mClips.filePath(QStringLiteral("no-alsa.conf"))));
        VideoWidget widget;
        widget.resize(320, 240);
        widget.show();
        QSignalSpy stopped(&widget, &VideoWidget::stopped);
        widget.play(mShort);
        qunsetenv("ANSWER_MPV_AUDIO_OUTPUT");
        QSignalSpy ended(widget.player(), &MpvPlayer::endOfFile);
        QSignalSpy errors(widget.player(), &MpvPlayer::errorOccurred);
        QVERIFY(stopped.wait(kWaitMs));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(errors.count(), 0);
        QVERIFY(widget.player()->isSilenced());
    }

    void stopAndReplace()
    {
        VideoWidget widget;
        widget.stop(); // no player yet: nothing
        QSignalSpy stopped(&widget, &VideoWidget::stopped);
        widget.play(mLong);
        QSignalSpy started(widget.player(), &MpvPlayer::started);
        QVERIFY(started.wait(kWaitMs));
        // A new file replaces the running one without a stop in between.
        widget.play(mLong);
        QVERIFY(started.wait(kWaitMs));
        QCOMPARE(stopped.count(), 0);
        QVERIFY(widget.player()->position() < 3000);
        widget.player()->pause();
        QVERIFY(widget.isPlaying());
        QVERIFY(widget.player()->isPaused());
        widget.player()->resume();
        widget.player()->seek(2000);
        QTRY_VERIFY_WITH_TIMEOUT(widget.player()->position() >= 2000, kWaitMs);
        widget.player()->setVolume(40);
        QCOMPARE(widget.player()->volume(), 40);
        widget.stop();
        QVERIFY(!widget.isPlaying());
        QVERIFY(stopped.wait(kWaitMs));
        QCOMPARE(stopped.count(), 1);
    }

    // The file says 270 degrees clockwise; mpv reads that itself and the probe says the same, so
    // the player adds nothing: the picture is turned once.
    void rotatedOnce()
    {
        VideoWidget widget;
        QSignalSpy probed(&widget, &VideoWidget::rotationProbed);
        widget.play(mRotated);
        QVERIFY(probed.wait(kWaitMs));
        QCOMPARE(probed.at(0).at(0).toBool(), true);
        QCOMPARE(probed.at(0).at(1).toInt(), -90);
        MpvPlayer *player = widget.player();
        QTRY_COMPARE_WITH_TIMEOUT(player->rotation(), 270, kWaitMs);
        QCOMPARE(player->fileRotation(), 270);
        QCOMPARE(player->property(QStringLiteral("video-rotate")), QStringLiteral("0"));
        widget.stop();
    }

    // Where the probe and mpv's own reading differ, the probe's answer is what the screen shows.
    void probeDecides_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("rotatedClip");
        QTest::addColumn<int>("shown");
        const QByteArray matrix =
            R"({"streams":[{"side_data_list":[{"side_data_type":"Display Matrix","rotation":-90}]}]})";
        QTest::newRow("matrix, on a plain clip") << matrix << false << 90;
        // The file's own tags name no turn, whatever they are called.
        QTest::newRow("tags only, on a plain clip")
            << QByteArray(
                   R"({"format":{"tags":{"displaymatrix":"90"}},"streams":[{"tags":{"rotate":"90"}}]})")
            << false << 0;
        QTest::newRow("upright, on a rotated clip") << QByteArray(R"({"streams":[{}]})") << true << 0;
    }
    void probeDecides()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, rotatedClip);
        QFETCH(int, shown);
        writeFakeProbe("printf '%s' '" + output + "'\n");
        VideoWidget widget;
        QSignalSpy probed(&widget, &VideoWidget::rotationProbed);
        widget.play(rotatedClip ? mRotated : mLong);
        QVERIFY(probed.wait(kWaitMs));
        QCOMPARE(probed.at(0).at(0).toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(widget.player()->rotation(), shown, kWaitMs);
        widget.stop();
    }

    // A stuck probe is killed; playback went on meanwhile with mpv's own reading (upright).
    void stuckProbe()
    {
        writeFakeProbe("exec sleep 30\n");
        VideoWidget widget;
        widget.setProbeTimeout(300);
        QSignalSpy probed(&widget, &VideoWidget::rotationProbed);
        widget.play(mRotated);
        QVERIFY(probed.wait(kWaitMs));
        QCOMPARE(probed.at(0).at(0).toBool(), false);
        QVERIFY(widget.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(widget.player()->rotation(), 270, kWaitMs);
        widget.stop();
    }

    // A video past 8K is not decoded: the play ends without a picture.
    void videoPastEightKIsRefused()
    {
        const QString path = mClips.filePath(QStringLiteral("huge.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:s=9000x4000:d=0.4", "-r", "5",
                      "-c:v", "libx264", "-preset", "ultrafast", path});
        QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
        VideoWidget widget;
        widget.resize(320, 240);
        widget.show();
        QSignalSpy stopped(&widget, &VideoWidget::stopped);
        widget.play(path);
        QSignalSpy shown(widget.player(), &MpvPlayer::firstFrameShown);
        QVERIFY(stopped.wait(kWaitMs));
        QCOMPARE(shown.count(), 0);
        QVERIFY(!widget.isPlaying());
    }

    // A subtitle track (flagged as the one to show) and fonts attached to the file cost what the
    // file asks for: the track is not shown and the fonts are not loaded.
    void subtitlesAreNotShown()
    {
        const QString subtitles = mClips.filePath(QStringLiteral("lines.ass"));
        QFile ass(subtitles);
        QVERIFY(ass.open(QIODevice::WriteOnly));
        ass.write("[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize\n"
                  "Style: Default,Sans,40\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
                  "Dialogue: 0,0:00:00.00,0:00:09.00,Default,{\\blur40}line\n");
        ass.close();
        const QString path = mClips.filePath(QStringLiteral("subtitled.mkv"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-i", mLong, "-i", subtitles, "-map", "0", "-map", "1", "-c", "copy",
                      "-disposition:s:0", "default", "-attach", subtitles, "-metadata:s:t",
                      "mimetype=application/x-truetype-font", path});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        VideoWidget widget;
        widget.resize(320, 240);
        widget.show();
        widget.play(path);
        QSignalSpy shown(widget.player(), &MpvPlayer::firstFrameShown);
        QVERIFY(shown.wait(kWaitMs));
        QCOMPARE(widget.player()->property(QStringLiteral("track-list/2/type")), QStringLiteral("sub"));
        QCOMPARE(widget.player()->property(QStringLiteral("current-tracks/sub/id")), QString());
        QCOMPARE(widget.player()->property(QStringLiteral("embeddedfonts")), QStringLiteral("no"));
        widget.stop();
    }

    // A file carrying more attachments than a player holds is not played: mpv would read them
    // all into memory, several times over.
    void fileOfLargeAttachmentsIsRefused()
    {
        const QString font = mClips.filePath(QStringLiteral("big.ttf"));
        QFile attachment(font);
        QVERIFY(attachment.open(QIODevice::WriteOnly));
        QVERIFY(attachment.resize(MediaCost::kMaxAttachmentBytes + 1));
        attachment.close();
        const QString path = mClips.filePath(QStringLiteral("fonts.mkv"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", mShort, "-c", "copy", "-attach", font,
                                                "-metadata:s:t", "mimetype=application/x-truetype-font", path});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        QVERIFY(MediaCost::attachmentBytes(path) > MediaCost::kMaxAttachmentBytes);
        QCOMPARE(MediaCost::attachmentBytes(mShort), qint64(-1));
        VideoWidget widget;
        widget.play(path);
        // Refused as it is handed over: nothing loads.
        QVERIFY(!widget.isPlaying());
        QVERIFY(widget.player()->property(QStringLiteral("path")).isEmpty());
    }

    void missingFile()
    {
        VideoWidget widget;
        QSignalSpy stopped(&widget, &VideoWidget::stopped);
        widget.play(mClips.filePath(QStringLiteral("none.mp4")));
        QSignalSpy errors(widget.player(), &MpvPlayer::errorOccurred);
        QVERIFY(stopped.wait(kWaitMs));
        QCOMPARE(errors.count(), 1);
        QVERIFY(!widget.isPlaying());
    }

    void destructorLog_data()
    {
        QTest::addColumn<bool>("played");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("while playing")
            << true << QStringList{"~VideoWidget begin",           "~VideoWidget stop",
                                   "~VideoWidget delete render",   "~VideoWidget delete player",
                                   "~VideoWidget delete finished", "~VideoWidget end"};
        QTest::newRow("never played") << false << QStringList{"~VideoWidget begin", "~VideoWidget end"};
    }
    void destructorLog()
    {
        QFETCH(bool, played);
        QFETCH(QStringList, lines);
        auto *widget = new VideoWidget;
        QPointer<MpvPlayer> player;
        if (played) {
            widget->play(mLong);
            player = widget->player();
            QSignalSpy started(player.data(), &MpvPlayer::started);
            QVERIFY(started.wait(kWaitMs));
        }
        g_destructorLines.clear();
        g_previousHandler = qInstallMessageHandler(captureDestructorLines);
        delete widget;
        qInstallMessageHandler(g_previousHandler);
        QCOMPARE(g_destructorLines, lines);
        if (played) {
            QVERIFY(player);
            QVERIFY(!player->isValid()); // shut down at once
            QTRY_VERIFY(!player);        // and deleted by the event loop
        }
    }
};

QTEST_MAIN(TestVideoWidget)
#include "tst_videowidget.moc"
