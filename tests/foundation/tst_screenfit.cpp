#include "foundation/scale.h"
#include "foundation/screenfit.h"

#include <QtTest>

// The placement rule over the screens schools have, as logical available areas (a scale of 125 %
// turns 1366 x 768 into 1093 x 614): the panel column fits at the layout rate, and every window,
// wherever its owner first puts it, ends within the area.
class TestScreenFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { setScaleRates(96, 1920); }

    void everyWindowWithinTheArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080);
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768);
        QTest::newRow("1366x768") << QRect(0, 0, 1366, 768);
        QTest::newRow("1920x1080@150%") << QRect(0, 0, 1280, 720);
        QTest::newRow("1366x768@125%") << QRect(0, 0, 1093, 614);
        QTest::newRow("1920x1080@175%") << QRect(0, 0, 1097, 617);
        QTest::newRow("1024x768@125%") << QRect(0, 0, 819, 614);
        QTest::newRow("1024x600") << QRect(0, 0, 1024, 600);
        QTest::newRow("3840x1080") << QRect(0, 0, 3840, 1080);
        QTest::newRow("3840x2160@200%") << QRect(0, 0, 1920, 1080);
        QTest::newRow("right monitor primary") << QRect(1920, 0, 1366, 728);
        QTest::newRow("projector above, taskbar") << QRect(200, -768, 1024, 728);
    }
    void everyWindowWithinTheArea()
    {
        QFETCH(QRect, area);
        setScaleRates(96, area.size());

        // The panel's tiles, the strip above them and the gap between: all on the screen at once.
        const int column = scaledInt(8 * 80) + scaledInt(130) + scaledInt(5) + scaledInt(40);
        QVERIFY2(column <= area.height(), qPrintable(QStringLiteral("panel column %1").arg(column)));
        // The handle where it starts: over the panel's bottom, inside the area.
        const int handleY =
            ScreenFit::clampY(area.bottom() + 1 - scaledInt(640) - scaledInt(54), scaledInt(54), area);
        QVERIFY(handleY >= area.top() && handleY + scaledInt(54) <= area.bottom() + 1);

        // Design sizes of the top-level windows, each where a window ignoring the area would go:
        // centred on a 1920 x 1080 screen at the origin, at the right edge, and off the top.
        const QSize designs[] = {{1340, 820}, {574, 769}, {900, 900}, {750, 850}, {1400, 1000}, {330, 490}};
        for (const QSize &design : designs) {
            const QSize size = scaledSize(design);
            const QRect naive[] = {QRect(QPoint((1920 - size.width()) / 2, (1080 - size.height()) / 2), size),
                                   QRect(QPoint(area.right() - size.width() / 2, area.top() - 199), size),
                                   QRect(QPoint(-size.width(), area.bottom()), size)};
            for (const QRect &window : naive) {
                const QRect placed = ScreenFit::fit(window, area);
                QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(placed.x())
                                                               .arg(placed.y())
                                                               .arg(placed.width())
                                                               .arg(placed.height())));
                // Shrunk only where the window is larger than the area.
                QCOMPARE(placed.size(), window.size().boundedTo(area.size()));
            }
        }
    }

    void rateFitsHeightAsWellAsWidth_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<float>("rate");
        QTest::newRow("1920x1080 unchanged") << QSize(1920, 1080) << 1.0f;
        QTest::newRow("1366x768 unchanged") << QSize(1366, 768) << 0.9f;
        QTest::newRow("1024x768 unchanged") << QSize(1024, 768) << 0.75f;
        QTest::newRow("1280x720") << QSize(1280, 720) << float(720.0 / 820.0);
        QTest::newRow("614 high") << QSize(1093, 614) << float(614.0 / 820.0);
        QTest::newRow("two monitors as one") << QSize(3840, 1080) << 1.0f;
        QTest::newRow("2560x1440") << QSize(2560, 1440) << float(1440.0 / 1080.0);
    }
    void rateFitsHeightAsWellAsWidth()
    {
        QFETCH(QSize, available);
        QFETCH(float, rate);
        QCOMPARE(ScreenFit::layoutRate(available), rate);
    }

    void windowsBuiltForAFixedSizeFitTheArea()
    {
        setScaleRates(96, QSize(819, 614));
        const float before = g_ScreenScaleRate;
        {
            const LayoutRateFit fit(QSize(1360, 840), QSize(819, 614));
            QVERIFY(scaledInt(1360) <= 819 && scaledInt(840) <= 614);
        }
        QCOMPARE(g_ScreenScaleRate, before);
        {
            // Room enough: the rate stays.
            const LayoutRateFit fit(QSize(300, 200), QSize(819, 614));
            QCOMPARE(g_ScreenScaleRate, before);
        }
    }
};

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
