#include "common/mpvlibrary.h"
#include "common/mpvplayer.h"
#include "foundation/videowidget.h"
#include "logcapture.h"
#include "testclips.h"
#include "testenv.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Whether libmpv is mapped into this process.
bool videoEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.");
}

} // namespace

// The video engine is opened by the first video shown, not before, and a machine without it
// gets a message in the widget instead of a failed start. The process loads the engine once for
// good, so the functions run in this order: without an engine first, then the first video.
class TestVideoEngine : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    QTemporaryDir mClips;
    QString mClip;

    static constexpr int kWaitMs = 20000;

private Q_SLOTS:
    void initTestCase()
    {
        mEnv.reset(new TestEnv);
        mClip = TestClips::make(mClips.path(), QStringLiteral("clip.mp4"), 3.0);
        QVERIFY(!mClip.isEmpty());
        // Linking the program's libraries brings no engine with it.
        QVERIFY(!videoEngineMapped());
    }

    void withoutTheEngineTheWidgetSaysSo_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("not installed") << QStringLiteral("/nonexistent/libmpv.so.2");
        // A library of that name that is no player: its functions are missing.
        QTest::newRow("not the engine") << QStringLiteral("libz.so.1");
    }
    void withoutTheEngineTheWidgetSaysSo()
    {
        QFETCH(QString, library);
        qputenv("ANSWER_MPV_LIBRARY", library.toUtf8());
        LogCapture log;
        VideoWidget widget;
        widget.resize(480, 270);
        widget.show();
        QSignalSpy stopped(&widget, &VideoWidget::stopped);
        widget.play(mClip);
        qunsetenv("ANSWER_MPV_LIBRARY");

        QVERIFY(widget.player() && !widget.player()->isValid());
        QVERIFY(!widget.player()->errorString().isEmpty());
        QVERIFY(!widget.isPlaying());
        auto *message = widget.findChild<QLabel *>(QStringLiteral("videoEngineMessage"));
        QVERIFY(message);
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->text(), VideoWidget::engineMissingText());
        QCOMPARE(log.count(QStringLiteral("mpv: no video engine: ")), 1);
        QCOMPARE(log.count(QStringLiteral("cannot play ") + mClip), 1);
        // Stopping and closing a widget that never played are quiet.
        widget.stop();
        QCOMPARE(stopped.count(), 0);
        QVERIFY(!MpvLibrary::isLoadedInProcess());
        QVERIFY(!videoEngineMapped());
    }

    void firstVideoLoadsTheEngine()
    {
        VideoWidget widget;
        widget.resize(480, 270);
        widget.show();
        QVERIFY(!videoEngineMapped());
        widget.play(mClip);
        QVERIFY(MpvLibrary::isLoadedInProcess());
        QVERIFY(videoEngineMapped());
        QVERIFY(widget.player()->isValid());
        QSignalSpy shown(widget.player(), &MpvPlayer::firstFrameShown);
        QVERIFY(shown.wait(kWaitMs));
        QVERIFY(!widget.findChild<QLabel *>(QStringLiteral("videoEngineMessage")));
        // A second widget uses the engine already loaded.
        VideoWidget next;
        next.play(mClip);
        QVERIFY(next.player()->isValid());
        QCOMPARE(MpvLibrary::instance(), MpvLibrary::instance());
    }
};

QTEST_MAIN(TestVideoEngine)
#include "tst_videoengine.moc"
