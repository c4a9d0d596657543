/*
 * Checks three pages of the seat-chart wizard as stand-alone widgets: the team count, the seats of
 * one team, and the editable chart. A test builds its page at the scaled size of 1360 by 660,
 * drives it with mouse events or setters, then compares the page's own values with what its child
 * widgets show. Slots ending in _data supply the rows for the slot of the same name, which runs
 * once per row. The scale rates are shared by the whole program, so they must be set before a page
 * is built or a size is scaled.
 */
#include "roster/classroom.h"
#include "roster/teamcountselectpage.h"
#include "roster/teameditpage.h"
#include "roster/teammembercountselectpage.h"
#include "seatchartfixture.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace SeatChartFixture;

namespace {

// Relies on the order of positions, so callers show the page first to have it laid out.
QPushButton *countButton(TeamCountSelectPage &page, bool add)
{
    const QList<QPushButton *> buttons = page.findChildren<QPushButton *>();
    // The minus button stands left of the count, the plus button right of it.
    QPushButton *left = buttons.value(0);
    // value() gives null for an index past the end, which the check below relies on.
    QPushButton *right = buttons.value(1);
    // findChildren() follows the object tree, not the screen, so the order found says nothing
    // about left and right.
    if (left && right && left->x() > right->x())
        std::swap(left, right);
    return add ? right : left;
}

// Finds the count by its font size in the style sheet. The scaled size is worked out again here,
// so the rates must still be those the page was built with.
QLabel *countLabel(TeamCountSelectPage &page)
{
    for (QLabel *label : page.findChildren<QLabel *>()) {
        if (label->styleSheet().contains(QStringLiteral("font-size: %1px").arg(scaledFontPixelSize(72))))
            return label;
    }
    return nullptr;
}

QSpinBox *spin(TeamMemberCountSelectPage &page, const char *name)
{
    return page.findChild<QSpinBox *>(QLatin1String(name));
}

// Matches the whole visible text; null when no button carries it.
QRadioButton *styleButton(TeamMemberCountSelectPage &page, const QString &text)
{
    for (QRadioButton *b : page.findChildren<QRadioButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class TestSeatPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // The maps' roster, not the program's.
    StudentData mRoster;

private Q_SLOTS:
    // Runs once before the other slots, so they all start from these rates and this roster.
    void initTestCase()
    {
        // Registers the resource by hand, which Qt requires when a resource is linked in from a
        // static library.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
        loadRoster(mRoster);
    }

    void teamCountStaysWithinTwoAndTwelve_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("count");
        QTest::newRow("start") << QString() << 4;
        // From 4, two clicks reach 2 and the other three change nothing.
        QTest::newRow("down to the floor and past it") << QStringLiteral("-----") << 2;
        // From 4, eight clicks reach 12 and the last two change nothing.
        QTest::newRow("up to the ceiling and past it") << QStringLiteral("++++++++++") << 12;
        // 4 + 3 - 2 + 1 = 6.
        QTest::newRow("both ways") << QStringLiteral("+++--+") << 6;
    }
    void teamCountStaysWithinTwoAndTwelve()
    {
        QFETCH(QString, clicks);
        QFETCH(int, count);
        TeamCountSelectPage page(scaledInt(1360), scaledInt(660), nullptr);
        page.show();
        for (QChar c : clicks)
            QTest::mouseClick(countButton(page, c == QLatin1Char('+')), Qt::LeftButton);
        QCOMPARE(page.teamCount, count);
        QCOMPARE(countLabel(page)->text(), QString::number(count));
        // The tip stays hidden for counts within 2 to 12. isVisibleTo() asks about the tip's own
        // state relative to the page.
        QVERIFY(!page.findChild<QWidget *>(QStringLiteral("tipContainer"))->isVisibleTo(&page));
    }

    void heldButtonRepeatsAfter800Ms_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("end");
        QTest::newRow("plus") << true << 12;
        QTest::newRow("minus") << false << 2;
    }
    void heldButtonRepeatsAfter800Ms()
    {
        QFETCH(bool, add);
        QFETCH(int, end);
        TeamCountSelectPage page(scaledInt(1360), scaledInt(660), nullptr);
        page.show();
        QPushButton *button = countButton(page, add);
        QElapsedTimer held;
        qint64 firstStep = -1;
        // A button with auto-repeat emits clicked for repeats while it is still held, so this
        // catches the first step and ignores later ones.
        connect(button, &QPushButton::clicked, &page, [&] {
            if (firstStep < 0)
                firstStep = held.elapsed();
        });
        // Started before the press, so the measured time cannot come out shorter than the real
        // hold.
        held.start();
        QTest::mousePress(button, Qt::LeftButton);
        // The press alone must not change the count.
        QCOMPARE(page.teamCount, 4);
        // Keeps the event loop running so that repeats can arrive. The limit is a stable end
        // point: further repeats leave the count at 12 or 2.
        QTRY_COMPARE_WITH_TIMEOUT(page.teamCount, end, 20000);
        QTest::mouseRelease(button, Qt::LeftButton);
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(firstStep >= 760, qPrintable(QString::number(firstStep)));
    }

    void importedCountIsShownWithItsTip()
    {
        TeamCountSelectPage page(scaledInt(1360), scaledInt(660), nullptr);
        page.show();
        // A count set from outside may exceed the ceiling of 12 that binds the buttons.
        page.setCurrentTeamCount(15);
        QCOMPARE(page.teamCount, 15);
        QCOMPARE(countLabel(page)->text(), QStringLiteral("15"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("labelHelp"))->text(),
                 QStringLiteral("当前小组数为:15个，如不需要修改，请直接点击“下一步”"));
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("tipContainer"))->isVisibleTo(&page));

        // Above the ceiling plus does nothing, while minus still steps down by one. 14 is still
        // over 12, so the tip stays.
        QTest::mouseClick(countButton(page, true), Qt::LeftButton);
        QCOMPARE(page.teamCount, 15);
        QTest::mouseClick(countButton(page, false), Qt::LeftButton);
        QCOMPARE(page.teamCount, 14);
        QCOMPARE(countLabel(page)->text(), QStringLiteral("14"));
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("tipContainer"))->isVisibleTo(&page));
    }

    void rowsAndColumnsKeepTheMinimum_data()
    {
        QTest::addColumn<int>("minimum");
        // Steps after the minimum: "r<n>" sets the rows, "c<n>" the columns, "m<n>" the member count.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("count");

        // With two columns, 7 members need 4 rows, since 3 rows hold only 6.
        QTest::newRow("minimum 7") << 7 << QStringList() << 4 << 2 << 7;
        QTest::newRow("2 rows raise the columns") << 7 << QStringList{"r2"} << 2 << 4 << 7;
        // 2 rows first give 4 columns; cutting those to 1 then needs 7 rows.
        QTest::newRow("then 1 column raises the rows") << 7 << QStringList{"r2", "c1"} << 7 << 1 << 7;
        QTest::newRow("one column with enough rows") << 7 << QStringList{"r7", "c1"} << 7 << 1 << 7;
        // 4 rows of 5 hold 20, so the rows need not change.
        QTest::newRow("more columns are always fine") << 7 << QStringList{"c5"} << 4 << 5 << 7;
        // One row would need 30 columns; they stop at 10, so the rows go back up to 3.
        QTest::newRow("columns stop at 10") << 30 << QStringList{"r1"} << 3 << 10 << 30;
        // Two columns come last, even where 16 rows of them hold fewer desks than the minimum.
        QTest::newRow("rows stop at 16") << 40 << QStringList() << 16 << 2 << 40;
        // 9 members in two columns need 5 rows.
        QTest::newRow("member count sets the grid") << 3 << QStringList{"m9"} << 5 << 2 << 9;
        // 3 is below the minimum, so the count stays 7 and the grid with it.
        QTest::newRow("member count keeps the minimum") << 7 << QStringList{"m3"} << 4 << 2 << 7;
        QTest::newRow("minimum 1") << 1 << QStringList{"r1", "c1"} << 1 << 1 << 1;
    }
    void rowsAndColumnsKeepTheMinimum()
    {
        QFETCH(int, minimum);
        QFETCH(QStringList, steps);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, count);
        TeamMemberCountSelectPage page(scaledInt(1360), scaledInt(660), nullptr);
        page.setMinimumMemberCount(minimum);
        // Steps run in order, each starting from the grid the last one left; "r2" splits into the
        // letter r and the value 2.
        for (const QString &step : steps) {
            const int value = step.mid(1).toInt();
            if (step.startsWith(QLatin1Char('r')))
                spin(page, "rowSpinBox")->setValue(value);
            else if (step.startsWith(QLatin1Char('c')))
                spin(page, "columnSpinBox")->setValue(value);
            else
                page.setMemberCount(value);
        }
        QCOMPARE(page.rowCount(), rows);
        QCOMPARE(page.columnCount(), columns);
        QCOMPARE(page.memberCount(), count);
        QCOMPARE(spin(page, "countSpinBox")->minimum(), minimum);
        // The upper limit is 20 unless the minimum is higher: 7 gives 20, 40 gives 40.
        QCOMPARE(spin(page, "countSpinBox")->maximum(), qMax(20, minimum));
    }

    void deskStyleFollowsTheRadioButtons()
    {
        TeamMemberCountSelectPage page(scaledInt(1360), scaledInt(660), nullptr);
        page.show();
        QWidget *grid = page.findChild<QWidget *>(QStringLiteral("rowColumnStyleContainer"));
        QWidget *ring = page.findChild<QWidget *>(QStringLiteral("roundDeskStyleContainer"));
        QRadioButton *gridButton = styleButton(page, QStringLiteral("行列式"));
        QRadioButton *ringButton = styleButton(page, QStringLiteral("围坐式"));
        QVERIFY(gridButton->isChecked());
        // Style 0 is the grid of rows and columns, style 1 the ring; only the chosen style's
        // container is enabled.
        QCOMPARE(page.deskStyle(), 0);
        QVERIFY(grid->isEnabled());
        QVERIFY(!ring->isEnabled());
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("labelHelp"))->text(),
                 QStringLiteral("请选择单个小组座椅布局模式和个数"));
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("tipContainer"))->isVisibleTo(&page));

        QTest::mouseClick(ringButton, Qt::LeftButton);
        QVERIFY(ringButton->isChecked());
        QCOMPARE(page.deskStyle(), 1);
        QVERIFY(!grid->isEnabled());
        QVERIFY(ring->isEnabled());

        QTest::mouseClick(gridButton, Qt::LeftButton);
        QCOMPARE(page.deskStyle(), 0);
        QVERIFY(grid->isEnabled());
        QVERIFY(!ring->isEnabled());
        // A tap never gives the spin boxes the keyboard (on a touch screen no keyboard pops up);
        // Tab reaches them.
        for (QSpinBox *box : page.findChildren<QSpinBox *>())
            QCOMPARE(box->focusPolicy(), Qt::TabFocus);
    }

    void editPageShrinksALargeChartInsteadOfScrolling_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("1920") << 1920;
        QTest::newRow("1024") << 1024;
    }
    void editPageShrinksALargeChartInsteadOfScrolling()
    {
        QFETCH(int, screenWidth);
        // Must come before the size and the page, which both depend on it.
        setScaleRates(96, screenWidth);
        const QSize size(scaledInt(1360), scaledInt(660));
        TeamEditPage page(mRoster, size.width(), size.height(), nullptr);
        page.show();
        // Twelve teams cover three rows of blocks, more than the page is tall.
        const Chart given(teams(12));
        page.setSeatGroups(given.groups, false);
        ClassRoom *map = page.classRoom();
        QCOMPARE(map->size(), size);
        // Renders the map, so pending resizing and painting are done before the scale is read.
        map->grab();
        QVERIFY(map->scale() < 1.0);
        auto *area = page.findChild<QScrollArea *>();
        QCOMPARE(area->geometry(), QRect(QPoint(0, 0), size));
        // A maximum of 0 means there is nothing to scroll to.
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());

        // Renaming through the page and taking the chart back.
        QTest::mouseClick(map, Qt::LeftButton, {},
                          map->mapFromContent(
                              QPoint(map->groups().at(1)->x + 100,
                                     map->groups().at(1)->y + map->groups().at(1)->height - scaledInt(25))));
        // The click hit the second team, 100 from its left edge and just above its bottom, and
        // that opens the name editor. Chart coordinates went through mapFromContent() because the
        // map is drawn smaller than its content.
        auto *editor = map->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        QVERIFY(editor);
        editor->setText(QStringLiteral("新名"));
        // setText() alone does not finish an edit, so the name is committed before the chart is
        // read back.
        page.commitNameEdit();
        const Chart back(page.seatGroups());
        QCOMPARE(back.size(), 12);
        QCOMPARE(back[1]->name, QStringLiteral("新名"));
        // The chart comes back in its own coordinates: the first team still starts at the origin
        // with its full width, so shrinking affects only the display.
        QCOMPARE(QPoint(back[0]->x, back[0]->y), QPoint(0, 0));
        QCOMPARE(back[0]->width, given[0]->width);
        // Puts back the rates from initTestCase().
        setScaleRates(96, 1920);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSeatPages)
#include "tst_seatpages.moc"
