/*
 * Drives a ClassRoom with synthetic mouse events and checks the seating it holds, draws and gives
 * back. A test loads a chart with setTeamSeatList(), acts in content coordinates that
 * mapFromContent() turns into widget positions, then reads groups() for the live state or
 * seatGroups() for the chart handed back. The live blocks carry a frame and a name strip, while
 * those handed back have neither and are shifted so that the smallest x and y are 0. The roster
 * and the scale rates are set once, before the first test, and the expected sizes depend on them.
 */
#include "logcapture.h"
#include "mouseinput.h"
#include "roster/classroom.h"
#include "seatchartfixture.h"
#include "testenv.h"

#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace SeatChartFixture;

namespace {

// The framed blocks of an automatic layout: a block 291 wide, 236 tall, desks 10 in and down.
QPoint deskCentre(int blockX, int blockY, int desk)
{
    // Adds the 10 unit margin and half of a 130 × 45 desk, halves rounded down. A desk at (0, 110)
    // in a block at (0, 0) has its centre at (75, 142).
    const QPoint place = templateDesks().at(desk);
    return QPoint(blockX + 10 + place.x() + 65, blockY + 10 + place.y() + 22);
}

// A block's desks as "sid" per desk, "*" after the leader, "-" for an empty desk.
QString seats(const SeatGroup *g)
{
    // The order is that of the desk list, not of the screen. A role other than 0 or 1 is spelled
    // out as "?n", so an unexpected value breaks the comparison instead of passing as a plain
    // member.
    QStringList parts;
    for (const SeatDesk *d : g->desks) {
        QString s = d->student ? QString::number(d->student->sid) : QStringLiteral("-");
        if (d->role == 1)
            s += QLatin1Char('*');
        else if (d->role != 0)
            s += QStringLiteral("?%1").arg(d->role);
        parts.append(s);
    }
    return parts.join(QLatin1Char(','));
}

// Every flag and offset a gesture sets, which none may keep once the finger is lifted.
bool gestureLeftTraces(const ClassRoom &map)
{
    // Looks at the blocks as well as the desks, because a gesture may drag either. A block's strip
    // drag and a desk's drag keep separate offsets.
    for (const SeatGroup *g : map.groups()) {
        if (g->pressed || g->dragging || g->dragOffsetX || g->dragOffsetY)
            return true;
        for (const SeatDesk *d : g->desks) {
            if (d->pressed || d->highlighted || d->dragOffsetX || d->dragOffsetY)
                return true;
        }
    }
    return false;
}

// Gives null when no editor is open, which the tests use as the sign that an edit has ended. Only
// direct children count, so a line edit nested deeper in the map is not taken for the editor.
QLineEdit *nameEditor(const ClassRoom &map)
{
    return map.findChild<QLineEdit *>(QStringLiteral("lineEdit"), Qt::FindDirectChildrenOnly);
}

// Presses at the first point (content coordinates), moves through the others, releases at the last.
void gesture(ClassRoom &map, const QList<QPoint> &points)
{
    // A list with one point skips the loop and becomes a tap: press and release at the same place.
    // The list must not be empty. Each point is converted when its event is sent, so the same
    // content points work at whatever scale the map is drawn.
    MouseInput::press(&map, map.mapFromContent(points.first()));
    for (int i = 1; i < points.size(); ++i)
        MouseInput::move(&map, map.mapFromContent(points.at(i)));
    MouseInput::release(&map, map.mapFromContent(points.last()));
}

} // namespace

// Each test builds its own map on the shared roster, so no seating carries over from one test to
// the next.
class TestClassRoom : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // The maps' roster, not the program's.
    StudentData mRoster;

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the compiled-in resources by hand, which is needed when they are linked from a
        // static library. It has to come before anything loads an image from them.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        // Fixes the scale under which a desk is 130 × 45 and a template block 271 × 166. The
        // literal coordinates in these tests hold for these rates only.
        setScaleRates(96, 1920);
        loadRoster(mRoster);
    }

    void automaticLayoutFillsRowsOf1360Units()
    {
        LogCapture log;
        // The false given to setTeamSeatList() asks for automatic places, while true keeps those
        // stored in the blocks.
        const Chart given(teams(7));
        ClassRoom map(mRoster);
        map.setTeamSeatList(given.groups, false);
        QVERIFY(log.contains(QStringLiteral("setTeamSeatList : 7")));
        QVERIFY(log.contains(QStringLiteral("setTeamSeatList end")));

        QList<QPoint> places;
        for (const SeatGroup *g : map.groups()) {
            places.append(QPoint(g->x, g->y));
            QCOMPARE(QSize(g->width, g->height), QSize(291, 236));
        }
        // Blocks are 20 units apart, so the step is 291 + 20 = 311 across and 236 + 20 = 256 down.
        // The fifth block starts at 1244 and ends at 1535, past 1360, yet stays in the row: the
        // limit applies to where a block starts. A sixth would start at 1555 and so opens the next
        // row.
        QCOMPARE(places,
                 (QList<QPoint>{{0, 0}, {311, 0}, {622, 0}, {933, 0}, {1244, 0}, {0, 256}, {311, 256}}));
        // The map works on copies: the caller's chart is untouched and still its own.
        QCOMPARE(QPoint(given[5]->x, given[5]->y), QPoint(0, 0));
        // The caller's block keeps the bare width of 271, while the map's copy has grown by 10
        // units on either side to 291.
        QCOMPARE(given[0]->width, 271);
        QVERIFY(map.groups().first() != given[0]);
    }

    void keptPositionsComeBackRelativeToTheTopLeftBlock()
    {
        // The smallest x, 50, and the smallest y, 40, belong to different blocks, so the origin is
        // the corner of the box around all blocks and not the place of any one of them.
        const Chart given({block(7, QStringLiteral("甲"), 50, 70, {7001, 7002}, 7001),
                           block(8, QStringLiteral("乙"), 400, 300, {8001}),
                           block(9, QStringLiteral("丙"), 120, 40, {})});
        ClassRoom map(mRoster);
        map.setTeamSeatList(given.groups, true);
        // Inside the map the stored places stay as given; the shift happens only in what
        // seatGroups() returns.
        QCOMPARE(QPoint(map.groups().at(1)->x, map.groups().at(1)->y), QPoint(400, 300));

        const Chart back(map.seatGroups());
        QCOMPARE(back.size(), 3);
        QList<QPoint> places;
        for (const SeatGroup *g : back.groups) {
            places.append(QPoint(g->x, g->y));
            // The frame is taken off again: 291 - 20 = 271 across, and 236 less the two margins
            // and the 50 units of the strip = 166 down. The desks lose their 10 unit margin too,
            // so desk 4, the top left one, is back at (0, 0).
            QCOMPARE(QSize(g->width, g->height), QSize(271, 166));
            QCOMPARE(QPoint(g->desks.at(4)->x, g->desks.at(4)->y), QPoint(0, 0));
        }
        // Subtracting (50, 40) gives (0, 30), (350, 260) and (70, 0).
        QCOMPARE(places, (QList<QPoint>{{0, 30}, {350, 260}, {70, 0}}));
        QCOMPARE(seats(back[0]), QStringLiteral("7001*,7002,-,-,-,-"));
        // Names come from today's roster.
        QCOMPARE(back[0]->desks.first()->student->name, mRoster.nameBySid(7001));
        QCOMPARE(back[1]->teamId, 8);
        QCOMPARE(back[2]->name, QStringLiteral("丙"));
    }

    void dragDeskOntoDesk_data()
    {
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QString>("blockA");
        QTest::addColumn<QString>("blockB");
        // 1 the exchange is logged, 0 nothing is logged, -1 not checked.
        QTest::addColumn<int>("logged");

        const QString a = QStringLiteral("1001*,1002,1003,1004,1005,-");
        const QString b = QStringLiteral("2001*,2002,2003,2004,2005,-");
        // The lambdas give desk centres in the two blocks of the automatic layout, the second of
        // which starts at x = 311.
        const auto A = [](int desk) { return deskCentre(0, 0, desk); };
        const auto B = [](int desk) { return deskCentre(311, 0, desk); };

        QTest::newRow("tap") << QList<QPoint>{A(0)} << a << b << 0;
        // 5 across and 3 up add up to 8, which does not yet count as a drag.
        QTest::newRow("drag of 8 units") << QList<QPoint>{A(0), A(0) + QPoint(5, -3)} << a << b << 0;
        QTest::newRow("leader with a member of its block: roles move with the students")
            << QList<QPoint>{A(0), A(1)} << QStringLiteral("1002,1001*,1003,1004,1005,-") << b << 1;
        // Across blocks only the students change places. 2002 takes over the leader's desk and
        // with it the role, while 1001 becomes a plain member, so neither block gains a second
        // leader.
        QTest::newRow("leader of A with a member of B: roles stay with the desks")
            << QList<QPoint>{A(0), B(1)} << QStringLiteral("2002*,1002,1003,1004,1005,-")
            << QStringLiteral("2001*,1001,2003,2004,2005,-") << 1;
        // Student 1001 arrives without the role, because the empty desk has none to give and block
        // B keeps its own leader.
        QTest::newRow("leader onto an empty desk of B: A has no leader left")
            << QList<QPoint>{A(0), B(5)} << QStringLiteral("-,1002,1003,1004,1005,-")
            << QStringLiteral("2001*,2002,2003,2004,2005,1001") << 1;
        QTest::newRow("member onto an empty desk of its own block")
            << QList<QPoint>{A(3), A(5)} << QStringLiteral("1001*,1002,1003,-,1005,1004") << b << 1;
        // A move of 34 units is a drag, but the point is still inside the 130 × 45 desk it came
        // from, so the target is the source itself and the seating must not change.
        QTest::newRow("dropped still over its own place")
            << QList<QPoint>{A(1), A(1) + QPoint(30, 4)} << a << b << -1;
        // Passes over two desks of the other block first, so that any highlight left on them would
        // show up in the check for traces.
        QTest::newRow("back onto its own place after crossing another desk")
            << QList<QPoint>{A(1), B(1), B(0), A(1) + QPoint(3, 2)} << a << b << -1;
        QTest::newRow("dropped outside every desk springs back")
            << QList<QPoint>{A(0), A(0) + QPoint(0, 600)} << a << b << 0;
        // The point (456, 211) is the middle of the second block's name strip, which belongs to
        // the block but to no desk.
        QTest::newRow("dropped on a name strip springs back")
            << QList<QPoint>{A(0), QPoint(311 + 145, 211)} << a << b << 0;
    }
    void dragDeskOntoDesk()
    {
        QFETCH(QList<QPoint>, points);
        QFETCH(QString, blockA);
        QFETCH(QString, blockB);
        QFETCH(int, logged);

        const Chart given(teams(2));
        ClassRoom map(mRoster);
        // Two blocks cover 603 × 237 units, so the map is drawn at full size and a unit is a
        // pixel.
        map.resize(1400, 700);
        map.show();
        map.setTeamSeatList(given.groups, false);
        // Starts after the chart is loaded, so that only what the gesture logs is examined.
        LogCapture log;
        gesture(map, points);

        QCOMPARE(seats(map.groups().at(0)), blockA);
        QCOMPARE(seats(map.groups().at(1)), blockB);
        QVERIFY(!gestureLeftTraces(map));
        if (logged >= 0)
            QCOMPARE(log.contains(QStringLiteral("exchangeDesk")), logged == 1);
        // The desks still know their blocks after students moved between them.
        for (const SeatGroup *g : map.groups()) {
            // An exchange moves the students and leaves the desks in their lists, so each desk's
            // pointer must still name the block that holds it.
            for (const SeatDesk *d : g->desks)
                QCOMPARE(d->group, g);
        }
    }

    void deskDragStartsPastEightUnits_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("dragging");
        // The distance is the sum of both axes, not the straight line: (-4, 4) counts as 8 and
        // stays a press, (5, 4) counts as 9 and starts the drag.
        QTest::newRow("8 across") << QPoint(8, 0) << false;
        QTest::newRow("8 diagonal") << QPoint(-4, 4) << false;
        QTest::newRow("9 across") << QPoint(-9, 0) << true;
        QTest::newRow("9 diagonal") << QPoint(5, 4) << true;
    }
    void deskDragStartsPastEightUnits()
    {
        QFETCH(QPoint, move);
        QFETCH(bool, dragging);
        const Chart given(teams(1));
        ClassRoom map(mRoster);
        // One block fits at full size here, so no rounding by the scale can push a move over or
        // under the threshold.
        map.resize(800, 600);
        map.setTeamSeatList(given.groups, false);
        const QPoint from = deskCentre(0, 0, 2);
        MouseInput::press(&map, map.mapFromContent(from));
        MouseInput::move(&map, map.mapFromContent(from + move));
        const SeatDesk *desk = map.groups().first()->desks.at(2);
        QVERIFY(desk->pressed);
        QCOMPARE(desk->highlighted, dragging);
        // Once the drag starts, the offset is the whole way from the press, not just the part
        // beyond the threshold. Before that it stays zero.
        QCOMPARE(QPoint(desk->dragOffsetX, desk->dragOffsetY), dragging ? move : QPoint());
        MouseInput::release(&map, map.mapFromContent(from + move));
        QVERIFY(!gestureLeftTraces(map));
    }

    void blockDraggedLeftOfAllBecomesTheOrigin()
    {
        const Chart given(teams(3));
        ClassRoom map(mRoster);
        map.resize(1400, 700);
        map.show();
        map.setTeamSeatList(given.groups, false);
        // The third block's name strip, dragged 700 units left and 40 down.
        const QPoint strip(622 + 145, 236 - 25);
        gesture(map, {strip, strip + QPoint(-350, 20), strip + QPoint(-700, 40)});
        // 622 - 700 = -78. Negative places are allowed while the map holds the block.
        QCOMPARE(QPoint(map.groups().at(2)->x, map.groups().at(2)->y), QPoint(-78, 40));
        QVERIFY(!gestureLeftTraces(map));
        QVERIFY(!nameEditor(map));

        const Chart back(map.seatGroups());
        QList<QPoint> places;
        for (const SeatGroup *g : back.groups) {
            places.append(QPoint(g->x, g->y));
            QCOMPARE(QSize(g->width, g->height), QSize(271, 166));
            QCOMPARE(QPoint(g->desks.first()->x, g->desks.first()->y), QPoint(0, 110));
        }
        // The dragged block now supplies the smallest x, -78, and the others still supply y = 0.
        // Adding 78 to each x gives 78, 389 and 0.
        QCOMPARE(places, (QList<QPoint>{{78, 0}, {389, 0}, {0, 40}}));
        QCOMPARE(seats(back[2]), QStringLiteral("3001*,3002,3003,3004,3005,-"));

        // A move of 8 units is no drag: the block stays and the tap opens its name editor.
        gesture(map, {QPoint(145, 211), QPoint(150, 208)});
        QCOMPARE(QPoint(map.groups().at(0)->x, map.groups().at(0)->y), QPoint(0, 0));
        QVERIFY(nameEditor(map));
    }

    void tapOnNameStripRenames_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("room to spare") << QSize(1400, 700);
        // Three blocks cover 914 × 237 units, so a width of 500 draws them at about 0.55 and the
        // editor has to shrink with them.
        QTest::newRow("shrunk") << QSize(500, 300);
    }
    void tapOnNameStripRenames()
    {
        QFETCH(QSize, size);
        const Chart given(teams(3));
        ClassRoom map(mRoster);
        map.resize(size);
        map.show();
        map.setTeamSeatList(given.groups, false);
        const QPoint stripA(145, 211);
        const QPoint stripB(311 + 145, 211);

        gesture(map, {stripA});
        QLineEdit *first = nameEditor(map);
        QVERIFY(first);
        QCOMPARE(first->text(), QStringLiteral("第1组"));
        QCOMPARE(first->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(map.editedGroup(), map.groups().at(0));
        // The editor covers the strip, 2 pixels in from its frame, at the scale the map is drawn.
        const QRect expected =
            QRect(map.mapFromContent(QPoint(2, 188)), map.mapFromContent(QPoint(288, 233)));
        // The corners are rounded to pixels separately, so each edge may be off slightly, the
        // right and bottom ones by one more.
        QVERIFY2(qAbs(first->geometry().left() - expected.left()) <= 1 &&
                     qAbs(first->geometry().right() - expected.right()) <= 2 &&
                     qAbs(first->geometry().top() - expected.top()) <= 1 &&
                     qAbs(first->geometry().bottom() - expected.bottom()) <= 2,
                 qPrintable(QStringLiteral("editor at %1,%2 %3x%4")
                                .arg(first->x())
                                .arg(first->y())
                                .arg(first->width())
                                .arg(first->height())));
        // focusWidget() names the child that last asked for the focus, so this holds even when the
        // window is not the active one.
        QCOMPARE(map.focusWidget(), first);

        first->setText(QStringLiteral("星火队"));
        // Pressing another strip stores the first name and opens the next editor within one tap.
        gesture(map, {stripB});
        QCOMPARE(map.groups().at(0)->name, QStringLiteral("星火队"));
        QLineEdit *second = nameEditor(map);
        QVERIFY(second && second != first);
        QCOMPARE(second->text(), QStringLiteral("第2组"));
        // Searches at all depths, unlike nameEditor(), so an old editor moved elsewhere below the
        // map would be counted too.
        QCOMPARE(map.findChildren<QLineEdit *>(QStringLiteral("lineEdit")).size(), 1);

        second->setText(QStringLiteral("雄鹰队"));
        map.commitNameEdit();
        QCOMPARE(map.groups().at(1)->name, QStringLiteral("雄鹰队"));
        QVERIFY(!nameEditor(map));
        // With no editor open a second commit must leave the names alone.
        map.commitNameEdit();
        QCOMPARE(map.groups().at(1)->name, QStringLiteral("雄鹰队"));

        // A tap outside every desk and strip commits an open editor.
        gesture(map, {stripA});
        nameEditor(map)->setText(QStringLiteral("改了"));
        // The three blocks end at 914 × 237, so (1000, 400) hits nothing.
        gesture(map, {QPoint(1000, 400)});
        QCOMPARE(map.groups().at(0)->name, QStringLiteral("改了"));
        QVERIFY(!nameEditor(map));

        // The names go back with the chart.
        const Chart back(map.seatGroups());
        QCOMPARE(back[0]->name, QStringLiteral("改了"));
        QCOMPARE(back[1]->name, QStringLiteral("雄鹰队"));
        QCOMPARE(back[2]->name, QStringLiteral("第3组"));
    }

    void reloadWithAnOpenEditorDropsIt()
    {
        const Chart given(teams(2));
        ClassRoom map(mRoster);
        map.resize(1400, 700);
        map.setTeamSeatList(given.groups, false);
        gesture(map, {QPoint(145, 211)});
        QVERIFY(nameEditor(map));
        nameEditor(map)->setText(QStringLiteral("旧图"));
        // A reload replaces the blocks, so the typed text has no block left to go to. It is
        // discarded, and the commit that follows must not write it into the new first block.
        map.setTeamSeatList(given.groups, false);
        QVERIFY(!nameEditor(map));
        map.commitNameEdit();
        QCOMPARE(map.groups().at(0)->name, QStringLiteral("第1组"));
        // Runs pending deferred deletions while the map still exists, so that a dropped editor is
        // destroyed within this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void largeChartShrinksAndPressesLandOnTheirDesks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        // Seven blocks cover 1536 × 493 units.
        QTest::newRow("larger than the chart") << QSize(1600, 600) << 1.0;
        QTest::newRow("narrower") << QSize(768, 600) << 0.5;
        QTest::newRow("lower") << QSize(1600, 300) << 300.0 / 493;
        // The width would allow 1000 / 1536 = 0.65, the height only 200 / 493 = 0.41, and the
        // smaller one is used for both axes.
        QTest::newRow("both, height decides") << QSize(1000, 200) << 200.0 / 493;
    }
    void largeChartShrinksAndPressesLandOnTheirDesks()
    {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        // Empty desks, so that nothing is drawn over their middles.
        QList<SeatGroup *> list;
        for (int t = 1; t <= 7; ++t)
            list.append(block(t, QString(), 0, 0, {}));
        const Chart given(list);
        ClassRoom map(mRoster);
        map.resize(size);
        map.setTeamSeatList(given.groups, false);
        const QImage shot = map.grab().toImage();
        QCOMPARE(map.scale(), scale);

        // The aspect is kept and the chart sits centred inside the widget.
        const QPoint topLeft = map.mapFromContent(QPoint(0, 0));
        // (The last content pixel, short of rounding onto the widget's edge.)
        const QPoint bottomRight = map.mapFromContent(QPoint(1534, 491));
        QVERIFY(QRect(QPoint(0, 0), size).contains(topLeft));
        QVERIFY(QRect(QPoint(0, 0), size).contains(bottomRight));
        // Equal margins make the two corners add up to the widget's size. At 1600 wide the left
        // margin is 32, so the corners are at 32 and 1566; their sum of 1598 is 2 short because
        // the probe stops before the last unit.
        QVERIFY(qAbs(topLeft.x() + bottomRight.x() - size.width()) <= 3);
        QVERIFY(qAbs(topLeft.y() + bottomRight.y() - size.height()) <= 3);

        for (int b = 0; b < 7; ++b) {
            const SeatGroup *g = map.groups().at(b);
            for (int i = 0; i < 6; ++i) {
                const QPoint centre = deskCentre(g->x, g->y, i);
                const QPoint onScreen = map.mapFromContent(centre);
                // The fill of a plain desk at this pixel shows that drawing and mapping agree; the
                // press then shows that hit testing uses the same mapping.
                QCOMPARE(shot.pixelColor(onScreen), QColor(179, 210, 202));
                MouseInput::press(&map, onScreen);
                QVERIFY2(g->desks.at(i)->pressed,
                         qPrintable(QStringLiteral("block %1 desk %2").arg(b).arg(i)));
                // Lifting the finger before the next desk keeps the presses apart. As a tap it
                // moves no one.
                MouseInput::release(&map, onScreen);
                QVERIFY(!g->desks.at(i)->pressed);
            }
        }
    }

    void emptyChartPaintsAndGivesNothing()
    {
        ClassRoom map(mRoster);
        map.resize(600, 400);
        const Chart some(teams(2));
        map.setTeamSeatList(some.groups, false);
        // Loading an empty list after a filled one shows that the earlier blocks go away.
        map.setTeamSeatList({}, false);
        QVERIFY(map.groups().isEmpty());
        QVERIFY(map.seatGroups().isEmpty());
        const QImage shot = map.grab().toImage();
        QCOMPARE(map.scale(), 1.0);
        // The middle has the same colour as a spot near the corner, so nothing is drawn there.
        QCOMPARE(shot.pixelColor(300, 200), shot.pixelColor(10, 10));
        gesture(map, {QPoint(10, 10), QPoint(300, 200)});
        // A widget without any size must not break the mapping: with no blocks, points pass
        // through unchanged.
        map.resize(0, 0);
        QCOMPARE(map.mapToContent(QPoint(5, 5)), QPoint(5, 5));
    }
};

QTEST_MAIN(TestClassRoom)
#include "tst_classroom.moc"
