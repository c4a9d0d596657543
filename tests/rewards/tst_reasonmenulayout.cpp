// The reason menu's arithmetic: line breaks, button heights, rows, and where the bubble goes.
#include "rewards/reasonmenulayout.h"

#include <QtTest>

// Checks the arithmetic of ReasonMenuLayout without building a widget: how a title is broken, how
// high the buttons get and where the bubble lands beside a tile. Each test slot runs once per row
// of its _data slot, and QTEST compares a result with the column of the given name in the current
// row. Many rows sit right at a limit, so a shift of one character or one pixel shows.
class TestReasonMenuLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A line holds six characters, and a break comes only when another character follows it: 6
    // characters give 0 breaks, 7 give 1, 12 still give 1 and 13 give 2.
    void wrap_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("wrapped");
        QTest::addColumn<int>("breaks");

        QTest::newRow("empty") << ""
                               << "" << 0;
        QTest::newRow("5") << "上课很专心"
                           << "上课很专心" << 0;
        QTest::newRow("6: no empty line") << "主动打扫教室"
                                          << "主动打扫教室" << 0;
        QTest::newRow("7") << "积极举手回答问"
                           << "积极举手回答\n问" << 1;
        QTest::newRow("12") << "一二三四五六七八九十百千"
                            << "一二三四五六\n七八九十百千" << 1;
        QTest::newRow("13") << "帮同学解决学习上的各种难题"
                            << "帮同学解决学\n习上的各种难\n题" << 2;
    }
    void wrap()
    {
        QFETCH(QString, title);
        // Starts at a count that no row expects, so a wrapTitle that left it unset would fail.
        int breaks = -1;
        QTEST(ReasonMenuLayout::wrapTitle(title, &breaks), "wrapped");
        QTEST(breaks, "breaks");
    }

    // Every button takes the tallest height; four to a row.
    void heightsAndRows_data()
    {
        // The height follows the line count: 40 for one line and 22 more for each further line,
        // hence 62 for two and 84 for three.
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("tallest");
        QTest::addColumn<int>("rows");

        QTest::newRow("5 characters") << QStringList{"上课很专心"} << 40 << 1;
        QTest::newRow("7 characters") << QStringList{"积极举手回答问"} << 62 << 1;
        QTest::newRow("13 characters") << QStringList{"帮同学解决学习上的各种难题"} << 84 << 1;
        QTest::newRow("four short, one row") << QStringList{"一", "二", "三", "四"} << 40 << 1;
        // The single title of 13 characters sets 84 for all five buttons, and the fifth button
        // opens the second row.
        QTest::newRow("five mixed, two rows")
            << QStringList{"上课很专心", "积极举手回答问", "帮同学解决学习上的各种难题", "按时完成",
                           "主动打扫教室"}
            << 84 << 2;
    }
    void heightsAndRows()
    {
        QFETCH(QStringList, titles);
        const ReasonMenuLayout layout(titles);
        QTEST(layout.tallest(), "tallest");
        QTEST(layout.rows(), "rows");
        QCOMPARE(layout.texts().size(), titles.size());
    }

    // A tile 120 high whose bottom is at y; one row is 50 px, the grid 100 px (two rows).
    void placement_data()
    {
        QTest::addColumn<int>("tileBottom");
        QTest::addColumn<int>("usable");
        QTest::addColumn<bool>("above");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QPoint>("pos");

        // Room below = usable - bottom - 30.
        QTest::newRow("plenty below") << 500 << 1040 << false << 100 << QPoint(300, 490);
        QTest::newRow("one row below: scrolls") << 500 << 580 << false << 50 << QPoint(300, 490);
        // The room below is 579 - 500 - 30 = 49, less than one row of 50. Above, y is the tile's
        // top less 10 less the visible height: 380 - 10 - 100 = 270.
        QTest::newRow("one pixel short of a row: above") << 500 << 579 << true << 100 << QPoint(300, 270);
        // The tile's top is at 200 - 120 = 80. The whole grid would start at 80 - 10 - 100 = -30,
        // off the screen, so one row shows at 80 - 10 - 50 = 20.
        QTest::newRow("above, little room on top") << 200 << 220 << true << 50 << QPoint(300, 20);
    }
    void placement()
    {
        QFETCH(int, tileBottom);
        QFETCH(int, usable);
        ReasonMenuLayout::Anchor anchor;
        anchor.tileBottomLeft = QPoint(350, tileBottom);
        anchor.tileHeight = 120;
        anchor.tileCentreX = 400;
        anchor.panelX = 300;
        anchor.usableHeight = usable;
        const ReasonMenuLayout::Placement p = ReasonMenuLayout::place(anchor, 50, 100, 10, 16);
        QTEST(p.above, "above");
        QTEST(p.visibleHeight, "visible");
        QTEST(p.pos, "pos");
        // The arrow's middle stands over the tile's centre.
        QCOMPARE(anchor.panelX + p.arrowX + 8, anchor.tileCentreX);
    }
};

// This macro makes no application object, so the tests here must stay free of widgets.
QTEST_APPLESS_MAIN(TestReasonMenuLayout)
#include "tst_reasonmenulayout.moc"
