// Where the windows at the screen's right edge stand, at every school screen: inside the usable
// screen, clear of the edge handle's column wherever the handle is dropped, and the group
// competition's window and its team scores apart.
#include "foundation/scale.h"
#include "shell/rightedgeplacement.h"
#include "shell/tfloatwindow.h"

#include <QtTest>

namespace {

// The panel's eight tiles of 80 (scaled) over which the handle stands by default.
constexpr int kPanelTiles = 8;
constexpr int kTileHeight = 80;

struct Placed
{
    const char *name;
    QRect rect;
};

} // namespace

class TestRightEdgePlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screens_data()
    {
        // The screen as the program sees it: QT_SCALE_FACTOR=1.5 on 1920 x 1080 gives 1280 x 720.
        // Where it stands on the desktop: a laptop right of a projector starts right of the origin.
        QTest::addColumn<QSize>("screenSize");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(0, 0);
        QTest::newRow("1366x768") << QSize(1366, 768) << QPoint(0, 0);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QPoint(0, 0);
        QTest::newRow("1920x1080 at 1.5") << QSize(1280, 720) << QPoint(0, 0);
        QTest::newRow("1280x800 right of a 1920x1080 projector") << QSize(1280, 800) << QPoint(1920, 0);
        QTest::newRow("1366x768 right of a 1280x720 projector, lower")
            << QSize(1366, 768) << QPoint(1280, 312);
    }

    void screens()
    {
        QFETCH(QSize, screenSize);
        QFETCH(QPoint, origin);
        setScaleRates(96, screenSize.width());
        const QRect usable(origin, QSize(screenSize.width(), screenSize.height() - scaledInt(40)));
        const QRect &screen = usable;

        const QSize handleSize = RightEdgePlacement::handleSize();
        QCOMPARE(TFloatWindow().size(), handleSize);
        const QRect handleColumn(screen.right() + 1 - handleSize.width(), screen.y(), handleSize.width(),
                                 screen.height());
        const QRect handleDefault(
            QPoint(screen.right() + 1 - handleSize.width(),
                   screen.bottom() + 1 - kPanelTiles * scaledInt(kTileHeight) - handleSize.height()),
            handleSize);

        const QSize start = scaledSize(QSize(330, 175));
        const QSize attendance = scaledSize(QSize(330, 330));
        const QSize competition = RightEdgePlacement::competitionSize();
        const QSize teams = scaledSize(QSize(428, 325));
        const QSize result = scaledSize(QSize(330, 400));
        const QSize rollCall = scaledSize(QSize(600, 500));

        const QRect startRect(RightEdgePlacement::high(start, screen), start);
        const QRect competitionRect(RightEdgePlacement::high(competition, screen), competition);
        const QRect teamsRect(RightEdgePlacement::teamPanel(teams, screen), teams);
        const QList<Placed> windows = {
            {"quick question start", startRect},
            {"quick question result", QRect(RightEdgePlacement::under(result, startRect), result)},
            {"attendance", QRect(RightEdgePlacement::high(attendance, screen), attendance)},
            {"group competition", competitionRect},
            {"team scores", teamsRect},
            {"roll call", QRect(RightEdgePlacement::bottom(rollCall, screen), rollCall)},
        };
        for (const Placed &window : windows) {
            const QString what = QStringLiteral("%1 at %2,%3 %4x%5")
                                     .arg(QLatin1String(window.name))
                                     .arg(window.rect.x())
                                     .arg(window.rect.y())
                                     .arg(window.rect.width())
                                     .arg(window.rect.height());
            QVERIFY2(usable.contains(window.rect), qPrintable(what + QStringLiteral(" outside the screen")));
            QVERIFY2(!window.rect.intersects(handleDefault),
                     qPrintable(what + QStringLiteral(" under the handle")));
            QVERIFY2(!window.rect.intersects(handleColumn),
                     qPrintable(what + QStringLiteral(" in the handle's column")));
            // A gap between the window and the handle, so neither hides the other's edge.
            QVERIFY2(window.rect.right() < handleColumn.left() - 1, qPrintable(what));
        }
        QVERIFY(!competitionRect.intersects(teamsRect));
        // The result window hangs from the start window, right edges in line.
        QCOMPARE(windows.at(1).rect.top(), startRect.bottom() + 1);
        QCOMPARE(windows.at(1).rect.right(), startRect.right());
    }

    // Where the screen holds both, the team scores stand under the competition, in the corner.
    void teamScoresInTheCornerWhereTheyFit()
    {
        setScaleRates(96, 1920);
        const QRect screen(0, 0, 1920, 1040);
        const QSize teams = scaledSize(QSize(428, 325));
        QCOMPARE(
            RightEdgePlacement::teamPanel(teams, screen),
            QPoint(1920 - RightEdgePlacement::handleColumnWidth() - teams.width(), 1040 - teams.height()));
        // The high place keeps 820 over the usable bottom where the screen is tall enough.
        QCOMPARE(RightEdgePlacement::high(QSize(330, 175), screen).y(), 1040 - 820);
    }
};

QTEST_MAIN(TestRightEdgePlacement)
#include "tst_rightedgeplacement.moc"
