// Needs a real X server (run under xvfb-run): the teacher panel, the strip above it and the edge
// handle as the window system shows them on the screen the test runs on (every school screen),
// slid in, with the whole screen saved as a build artefact.
#include "foundation/scaledimage.h"
#include "panelrig.h"

#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "screenshots.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"
#include "shell/tsettingwindow.h"
#include "shell/tstatuswindow.h"
#include "testwaits.h"

#include <QLabel>
#include <QScreen>

namespace {

const char kStationAddr[] = "00:11:22:33:44:67";

} // namespace

class TestPanelX11 : public QObject, public PanelRig
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mTest = std::make_unique<LoginTest>();
        startStation(kStationAddr);
        setStationAddress(QString());
        Screenshots::useRunScreen(mTest->env.dataFile(QStringLiteral("settings.ini")));
        TMainWindow::setHideDelay(std::chrono::hours(1));
    }
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
        endSession();
    }

    // Slid in: the panel at the right edge, the strip above it and the handle beside them, each
    // whole on the screen, none over another; its texts fit (checked as the windows go).
    void panelAndStrip()
    {
        // A bright desktop behind, as a teacher's slides would be: the panel is see-through.
        const std::unique_ptr<QWidget> desktop(Screenshots::newDesktop());
        QVERIFY(QTest::qWaitForWindowExposed(desktop.get(), kWindowWaitMs));
        TMainWindow panel(FeatureServices::ofProgram());
        TFloatWindow *handle = panel.floatWindow();
        TStatusWindow *strip = panel.statusWindow();
        panel.onShow();
        QTRY_COMPARE_WITH_TIMEOUT(panel.x(), screenW() - s(100), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(strip, kWindowWaitMs));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QList<QPair<const char *, QWidget *>> windows{
            {"panel", &panel}, {"strip", strip}, {"handle", handle}};
        // Each slides on its own: waited for until it has arrived, however loaded the machine.
        for (const auto &window : windows) {
            if (window.second->isVisible())
                QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(window.second->frameGeometry()), window.first,
                                          10000);
        }
        QVERIFY2(strip->frameGeometry().bottom() < panel.frameGeometry().top(), "the strip over the panel");
        if (handle->isVisible())
            QVERIFY2(!handle->frameGeometry().intersects(panel.frameGeometry()), "the handle over the panel");
        const QImage shot = Screenshots::shootScreen(QStringLiteral("panel"), 400);
        QVERIFY(!shot.isNull());
        QVERIFY(Screenshots::checkShownWindowsText());
    }

    // On a scaled screen pictures keep the screen's pixels: our artwork comes from its "@2x"
    // rendering and the strip's round avatar is cut in device pixels with a smoothed edge.
    void picturesInDevicePixels()
    {
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        const QPixmap *badge =
            PixmapCache::instance()->get(QStringLiteral(":/images/badge_default.png"), QString());
        QVERIFY(badge);
        QCOMPARE(badge->devicePixelRatio(), ratio > 1.0 ? 2.0 : 1.0);
        QCOMPARE(badge->width() / badge->devicePixelRatio(), 70.0);

        // Not shown: folded away, the strip waits off the screen.
        TStatusWindow strip(FeatureServices::ofProgram());
        const auto *avatar = strip.findChild<QLabel *>(QStringLiteral("avatar"));
        QVERIFY(avatar);
        const QImage round = avatar->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(round.size(), avatar->size() * ratio);
        QCOMPARE(round.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(round.pixelColor(round.width() / 2, round.height() / 2).alpha(), 255);
        // Along the circle's edge the picture fades out rather than stopping at a pixel's edge.
        bool smoothed = false;
        for (int x = 0; x < round.width() / 2 && !smoothed; ++x) {
            const int alpha = round.pixelColor(x, round.height() / 2).alpha();
            smoothed = alpha > 0 && alpha < 255;
        }
        QVERIFY(smoothed);
    }

    // The settings window opens whole within the screen, its texts inside their boxes.
    void settingsWindow()
    {
        auto *window = new TSettingWindow(FeatureServices::ofProgram());
        window->setAttribute(Qt::WA_DeleteOnClose);
        const QPointer<TSettingWindow> guard(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(window->frameGeometry()), "within the screen", kWindowWaitMs);
        QVERIFY(!Screenshots::shootScreen(QStringLiteral("settings"), 300).isNull());
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    // The screen changed under a running program (a projector took over, the taskbar moved): the
    // handle, the strip and an open window left where the old screen had them come back within
    // the available area when the screen reports its change.
    void followsTheScreen()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        TFloatWindow *handle = panel.floatWindow();
        QWidget window;
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        window.resize(s(1320), s(800));
        window.show();
        handle->show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(handle, kWindowWaitMs));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.contains(window.frameGeometry()), "shown within the screen");

        // Where a 3840-wide screen had them.
        handle->move(3783, 1200);
        window.move(2400, -300);
        QTRY_COMPARE_WITH_TIMEOUT(handle->x(), 3783, kWindowWaitMs);
        ScreenPlacement::instance()->refresh();
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(handle->frameGeometry()), "the handle", kWindowWaitMs);
        QCOMPARE(handle->frameGeometry().right(), area.right());
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(window.frameGeometry()), "the open window", kWindowWaitMs);
        // The strip waits folded just right of the screen, at the panel's height within it.
        const QRect strip = panel.statusWindow()->frameGeometry();
        QVERIFY(strip.top() >= area.top() && strip.bottom() <= area.bottom());
    }
};

QTEST_MAIN(TestPanelX11)
#include "tst_panel_x11.moc"
