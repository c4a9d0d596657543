#include "common/mpvplayer.h"
#include "foundation/videowidget.h"
#include "testclips.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The test pattern has colour bars: along the middle row of the widget there are saturated,
// bright pixels, where the black render background has none.
int colouredPixels(const QImage &screen)
{
    int coloured = 0;
    for (int x = 20; x < 300; x += 10) {
        const QColor c = screen.pixelColor(x, 120);
        if (c.saturation() > 80 && c.value() > 80)
            ++coloured;
    }
    return coloured;
}

} // namespace

// Under a real X server mpv draws into the widget's own native window.
class TestVideoWidgetX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rendersIntoTheWidget()
    {
        TestEnv env;
        QTemporaryDir clips;
        // Long enough to be still playing when a loaded machine gets round to drawing it.
        const QString clip = TestClips::make(clips.path(), QStringLiteral("clip.mp4"), 10.0);
        QVERIFY(!clip.isEmpty());

        VideoWidget widget;
        widget.setGeometry(0, 0, 320, 240);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, kWindowWaitMs));
        widget.play(clip);
        MpvPlayer *player = widget.player();
        player->setVolume(0);
        QSignalSpy started(player, &MpvPlayer::started);
        QVERIFY(started.wait(20000));
        QTRY_VERIFY_WITH_TIMEOUT(!player->property(QStringLiteral("current-vo")).isEmpty(), 20000);
        QVERIFY(player->property(QStringLiteral("current-vo")) != QStringLiteral("null"));

        // The first frames reach the screen some time after the file is loaded: mpv renders in
        // software here, which takes seconds on a loaded machine. Look until they are there.
        QImage screen;
        int coloured = 0;
        const bool drawn = QTest::qWaitFor(
            [&] {
                screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 320, 240).toImage();
                coloured = colouredPixels(screen);
                return coloured > 5;
            },
            20000);
        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QDir().mkpath(dir);
        screen.save(dir + QStringLiteral("/videowidget_screen.png"));
        QVERIFY2(drawn, qPrintable(QString::number(coloured)));
        widget.stop();
    }
};

QTEST_MAIN(TestVideoWidgetX11)
#include "tst_videowidget_x11.moc"
