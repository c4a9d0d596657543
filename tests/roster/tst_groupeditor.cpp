/*
 * Checks how a GroupEditor places numbered desks, lets the finger move them and turns them into a
 * template block, and how a numbered desk and the TeacherSeat podium are painted. The desk count
 * and arrangement, or a loaded block, determine desks(), whose coordinates may be negative.
 * templateGroup() then builds a separate block shifted to start at (0, 0), which the caller frees
 * with freeSeatGroup(). Painting is judged by single pixels and by boxes around pixels of a
 * certain colour. The scale rates are shared by the whole program, so they are put back after each
 * test.
 */
#include "cloud/seatlayout.h"
#include "foundation/scale.h"
#include "mouseinput.h"
#include "roster/groupeditor.h"
#include "roster/teacherseat.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// Keeps the order of the list, so comparing two results checks the desks' order along with their
// places.
QList<QPoint> deskPlaces(const QList<SeatDesk *> &desks)
{
    QList<QPoint> places;
    for (const SeatDesk *d : desks)
        places.append(QPoint(d->x, d->y));
    return places;
}

QPoint deskCentreOnScreen(const GroupEditor &editor, const SeatDesk *d)
{
    const QPoint content(d->x + d->width / 2, d->y + d->height / 2);
    // The inverse of the editor's own mapping, which it applies to every press.
    const QPoint origin = editor.mapToContent(QPoint(0, 0));
    return content - origin;
}

// The bounding box of the pixels that pass the test.
template <typename Pred> QRect pixelBox(const QImage &image, Pred pred)
{
    // Starts as a null rectangle, which uniting ignores, so the first matching pixel sets the box.
    // If no pixel matches, the result stays empty, and callers check for that before using its
    // edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (pred(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestGroupEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
    }
    // Runs after each data row, even one that failed halfway, so a row that sets another screen
    // width cannot change the sizes the next test expects.
    void cleanup() { setScaleRates(96, 1920); }

    void gridRowsGrowUpwardAndTheTemplateStartsAtTheOrigin_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::addColumn<QList<QPoint>>("templatePlaces");
        QTest::addColumn<QSize>("templateSize");
        QTest::addColumn<QSize>("deskSize");

        // Desk i is at (i % 2 × 140, -(i / 2) × 55), so the first row is the lowest. The template
        // adds 110 to each y. Its size is 140 + 130 + 1 = 271 by 110 + 55 + 1 = 166, where the
        // height takes the row step of 55 and not the desk's 45.
        QTest::newRow("1920") << 1920
                              << QList<QPoint>{{0, 0}, {140, 0}, {0, -55}, {140, -55}, {0, -110}, {140, -110}}
                              << QList<QPoint>{{0, 110}, {140, 110}, {0, 55}, {140, 55}, {0, 0}, {140, 0}}
                              << QSize(271, 166) << QSize(130, 45);
        // Each size goes through the scale on its own: 140 → 105, 55 → 41, 130 → 97, 45 → 33.
        QTest::newRow("1024") << 1024
                              << QList<QPoint>{{0, 0}, {105, 0}, {0, -41}, {105, -41}, {0, -82}, {105, -82}}
                              << QList<QPoint>{{0, 82}, {105, 82}, {0, 41}, {105, 41}, {0, 0}, {105, 0}}
                              << QSize(203, 124) << QSize(97, 33);
    }
    void gridRowsGrowUpwardAndTheTemplateStartsAtTheOrigin()
    {
        QFETCH(int, screenWidth);
        QFETCH(QList<QPoint>, places);
        QFETCH(QList<QPoint>, templatePlaces);
        QFETCH(QSize, templateSize);
        QFETCH(QSize, deskSize);
        // Has to come before the editor gets its desks, whose places are worked out from these
        // rates.
        setScaleRates(96, screenWidth);

        GroupEditor editor;
        editor.setDeskCount(6);
        editor.setArrangement(true, 2);
        QCOMPARE(deskPlaces(editor.desks()), places);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(editor.desks().at(i)->number, i + 1);

        // Asks twice to show that making a template leaves the editor as it was: a shift applied
        // to the editor's own desks would spoil the second result.
        for (int round = 0; round < 2; ++round) {
            // The block belongs to the caller, and the deleter releases it together with its desks
            // at the end of each round.
            std::unique_ptr<SeatGroup, void (*)(SeatGroup *)> block(editor.templateGroup(), freeSeatGroup);
            QVERIFY(block);
            QCOMPARE(QSize(block->width, block->height), templateSize);
            QCOMPARE(QPoint(block->x, block->y), QPoint(0, 0));
            QCOMPARE(block->teamId, 0);
            QVERIFY(block->name.isEmpty());
            QCOMPARE(deskPlaces(block->desks), templatePlaces);
            for (const SeatDesk *d : block->desks) {
                QCOMPARE(QSize(d->width, d->height), deskSize);
                // The numbers are for the editor's display only, so the template's desks carry
                // none.
                QCOMPARE(d->number, 0);
                QVERIFY(!d->student);
            }
        }
    }

    void ringStartsBelowTheCentreAndTurnsLeft()
    {
        GroupEditor editor;
        editor.setDeskCount(4);
        editor.setArrangement(false, 4);
        // Desk centres on the ring of 130 around (130, 130), truncated toward zero.
        QList<QPoint> centres;
        // Adds half a desk, 65 and 22, to get from the corner to the centre. A corner can be
        // negative: the second desk's centre at x = 0 puts its corner at -65.
        for (const SeatDesk *d : editor.desks())
            centres.append(QPoint(d->x + 65, d->y + 22));
        // The exact points are (130, 260), (0, 130), (130, 0) and (260, 130). A coordinate that
        // comes out just under a whole number loses one when truncated, hence 259 and 129.
        QCOMPARE(centres, (QList<QPoint>{{130, 259}, {0, 130}, {129, 0}, {259, 129}}));

        // The radius stays whatever the count.
        editor.setDeskCount(12);
        QCOMPARE(editor.desks().size(), 12);
        for (const SeatDesk *d : editor.desks()) {
            const double r = std::hypot(d->x + 65 - 130, d->y + 22 - 130);
            // Cutting off the fraction moves a centre by less than 1 on each axis, thus by less
            // than 1.42 in all, which the limit of 1.5 covers.
            QVERIFY2(qAbs(r - 130) < 1.5, qPrintable(QString::number(r)));
        }
        std::unique_ptr<SeatGroup, void (*)(SeatGroup *)> block(editor.templateGroup(), freeSeatGroup);
        QCOMPARE(block->desks.size(), 12);
        int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
        for (const SeatDesk *d : block->desks) {
            minX = std::min(minX, d->x);
            maxX = std::max(maxX, d->x);
            minY = std::min(minY, d->y);
            maxY = std::max(maxY, d->y);
        }
        QCOMPARE(QPoint(minX, minY), QPoint(0, 0));
        // The size follows from the farthest corners by the same rule as for the grid: one desk
        // width across, one row step down, plus 1.
        QCOMPARE(QSize(block->width, block->height), QSize(maxX + 130 + 1, maxY + 55 + 1));
    }

    void countsBelowOneAndGridsWithoutColumnsChangeNothing()
    {
        GroupEditor editor;
        // Before any valid count there are no desks, and templateGroup() then gives null instead
        // of an empty block.
        editor.setDeskCount(0);
        editor.setDeskCount(-1);
        QVERIFY(editor.desks().isEmpty());
        QVERIFY(!editor.templateGroup());
        // No desks, nothing drawn and nothing to press.
        editor.resize(400, 300);
        editor.grab();
        MouseInput::press(&editor, QPoint(200, 150));
        MouseInput::release(&editor, QPoint(200, 150));

        editor.setDeskCount(4);
        const QList<QPoint> before = deskPlaces(editor.desks());
        // A refused count keeps the desks already there; it does not clear them.
        editor.setDeskCount(0);
        editor.setDeskCount(-1);
        QCOMPARE(deskPlaces(editor.desks()), before);
        // A grid without columns cannot place a desk, so the call is ignored and the earlier
        // arrangement stays.
        editor.setArrangement(true, 0);
        QCOMPARE(deskPlaces(editor.desks()), before);
        // Four columns for four desks make a single row, 140 apart.
        editor.setArrangement(true, 4);
        QCOMPARE(deskPlaces(editor.desks()), (QList<QPoint>{{0, 0}, {140, 0}, {280, 0}, {420, 0}}));
    }

    void loadGroupTakesTheBlocksDesks()
    {
        std::unique_ptr<SeatGroup, void (*)(SeatGroup *)> source(new SeatGroup, freeSeatGroup);
        // The places fit neither the grid nor the ring, so they survive only if the editor takes
        // them over instead of arranging the desks anew. The student and the role are there to
        // show that the student is left behind.
        for (const QPoint &p : {QPoint(30, 40), QPoint(200, 40), QPoint(115, 140)}) {
            auto *d = new SeatDesk;
            d->x = p.x();
            d->y = p.y();
            d->width = 120;
            d->height = 40;
            d->student = new SeatStudent{7, QStringLiteral("坐着的"), nullptr};
            d->role = 1;
            source->desks.append(d);
        }
        GroupEditor editor;
        // A null block is ignored and leaves the editor empty.
        editor.loadGroup(nullptr);
        QVERIFY(editor.desks().isEmpty());
        editor.loadGroup(source.get());
        QCOMPARE(deskPlaces(editor.desks()), (QList<QPoint>{{30, 40}, {200, 40}, {115, 140}}));
        for (int i = 0; i < 3; ++i) {
            // Numbers follow the order of the block's list, starting at 1.
            QCOMPARE(editor.desks().at(i)->number, i + 1);
            QVERIFY(!editor.desks().at(i)->student);
        }
        std::unique_ptr<SeatGroup, void (*)(SeatGroup *)> block(editor.templateGroup(), freeSeatGroup);
        // The smallest x and y, 30 and 40, are taken off every desk, which turns (115, 140) into
        // (85, 100).
        QCOMPARE(deskPlaces(block->desks), (QList<QPoint>{{0, 0}, {170, 0}, {85, 100}}));
        // The block's size is computed with the standard desk width of 130 and row step of 55,
        // although these desks are 120 × 40 and keep that size.
        QCOMPARE(QSize(block->width, block->height), QSize(170 + 130 + 1, 100 + 55 + 1));
        QCOMPARE(QSize(block->desks.first()->width, block->desks.first()->height), QSize(120, 40));
        // The original stays as it was.
        QCOMPARE(source->desks.first()->x, 30);
    }

    void dragMovesADeskByExactlyTheFingersWay_data()
    {
        QTest::addColumn<QList<QPoint>>("moves");
        // Each entry is an offset from the press point, not from the entry before, so only the
        // last one decides where the desk ends up. A single pixel already moves it: the editor has
        // no threshold like the class map's.
        QTest::newRow("one pixel right") << QList<QPoint>{{1, 0}};
        QTest::newRow("one pixel up") << QList<QPoint>{{0, -1}};
        QTest::newRow("there and back a little") << QList<QPoint>{{120, 80}, {-37, 52}};
        // Dropping onto another desk exchanges nothing; the two may overlap.
        QTest::newRow("onto another desk") << QList<QPoint>{{140, 0}};
        QTest::newRow("far outside the outline") << QList<QPoint>{{-300, -200}};
    }
    void dragMovesADeskByExactlyTheFingersWay()
    {
        QFETCH(QList<QPoint>, moves);
        GroupEditor editor;
        editor.resize(900, 600);
        editor.setDeskCount(6);
        const QList<QPoint> before = deskPlaces(editor.desks());
        SeatDesk *desk = editor.desks().at(2);
        // Taken before the drag and used for every later event, so the finger's way does not
        // depend on how the editor maps points meanwhile.
        const QPoint press = deskCentreOnScreen(editor, desk);
        MouseInput::press(&editor, press);
        QVERIFY(desk->pressed);
        for (const QPoint &m : moves)
            MouseInput::move(&editor, press + m);
        // While moving, the desk's old place is drawn pressed under the copy that follows.
        const QImage during = editor.grab().toImage();
        // The probe lies near the top right corner of the old place, away from icon and number.
        // After a short move the copy could cover it, so only the row that ends 500 away is
        // checked.
        if (moves.last().manhattanLength() > 200)
            QCOMPARE(during.pixelColor(press + QPoint(55, -15)), QColor(155, 225, 207));
        MouseInput::release(&editor, press + moves.last());

        QList<QPoint> expected = before;
        // Only the dragged desk may differ from the places noted before.
        expected[2] += moves.last();
        QCOMPARE(deskPlaces(editor.desks()), expected);
        QVERIFY(!desk->pressed);
        // On release the offset goes into the desk's position and is cleared; if it stayed, the
        // desk would be drawn shifted twice.
        QCOMPARE(QPoint(desk->dragOffsetX, desk->dragOffsetY), QPoint());
    }

    void numberedDeskColours_data()
    {
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("plain") << false << false << QColor(179, 210, 202);
        QTest::newRow("pressed") << false << true << QColor(155, 225, 207);
        // Both flags are set here, and the highlight's colour wins.
        QTest::newRow("highlighted over pressed") << true << true << QColor(0x0F, 0x99, 0x5C);
    }
    void numberedDeskColours()
    {
        QFETCH(bool, highlighted);
        QFETCH(bool, pressed);
        QFETCH(QColor, fill);
        SeatDesk desk;
        desk.x = 20;
        desk.y = 10;
        desk.width = 130;
        desk.height = 45;
        // The drag offset shifts the drawing, so the desk appears at x = 20 + 5 = 25, the base of
        // the probes below.
        desk.dragOffsetX = 5;
        desk.highlighted = highlighted;
        desk.pressed = pressed;
        // Set on purpose, although the expected fills ignore them.
        desk.selected = true;
        desk.role = 1;
        QImage icon(39, 39, QImage::Format_ARGB32);
        // A colour that appears nowhere else on the desk, so a probe can tell the icon from the
        // fill.
        icon.fill(Qt::magenta);
        const QPixmap iconPixmap = QPixmap::fromImage(icon);

        QImage image(200, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        desk.paintNumbered(&painter, QStringLiteral("3"), &iconPixmap);
        painter.end();
        // Neither the selection nor the leader's role shows in the editor.
        QCOMPARE(image.pixelColor(25 + 120, 10 + 40), fill);
        QCOMPARE(image.pixelColor(25 + 3 + 20, 10 + 3 + 20), QColor(Qt::magenta));
        // The number sits in the part right of the icon.
        const QRect text = pixelBox(image, [](const QColor &c) { return c.red() < 120 && c.green() < 120; });
        QVERIFY(!text.isEmpty());
        QVERIFY(text.left() > 25 + 3 + 39);
        // The number's part runs from 25 + 42 = 67 to 25 + 130 = 155, so its middle is expected at
        // 111, give or take 3 for the shape of the digit.
        QVERIFY(qAbs(text.center().x() - (25 + 42 + 25 + 130) / 2) <= 3);

        // Without an icon the number stays where it was.
        QImage bare(200, 80, QImage::Format_ARGB32);
        bare.fill(Qt::white);
        QPainter barePainter(&bare);
        desk.paintNumbered(&barePainter, QStringLiteral("3"), nullptr);
        barePainter.end();
        QCOMPARE(pixelBox(bare, [](const QColor &c) { return c.red() < 120 && c.green() < 120; }), text);
    }

    void podiumTextIsCentredOnTheWholeWidget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wizard size") << QSize(200, 60);
        QTest::newRow("wide") << QSize(500, 80);
    }
    void podiumTextIsCentredOnTheWholeWidget()
    {
        QFETCH(QSize, size);
        TeacherSeat seat;
        seat.resize(size);
        QImage shot(size, QImage::Format_ARGB32);
        // Rendering without the window background leaves unpainted pixels black, so the shape's
        // outline can be told from its surroundings.
        shot.fill(Qt::black);
        seat.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor brown(197, 127, 75);
        const QRect body = pixelBox(shot, [&](const QColor &c) { return c == brown; });
        // The trapezoid leaves the last pixels at the right and bottom free; its top edge is
        // inset by a tenth of the width.
        QVERIFY(body.right() <= size.width() - 3);
        QVERIFY(body.bottom() <= size.height() - 3);
        const int w = size.width() - 4;
        // At 200 wide the inset is 196 / 10 = 19, so x = 16 in the top row is still outside the
        // slanted side, while the middle of that row is filled.
        QVERIFY(shot.pixelColor(w / 10 - 3, 2) != brown);
        QCOMPARE(shot.pixelColor(size.width() / 2, 2), brown);

        const QRect text = pixelBox(
            shot, [](const QColor &c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; });
        QVERIFY(!text.isEmpty());
        // Measures against the whole widget and not the trapezoid, which is a few pixels smaller.
        // The vertical limit is wider because the visible part of the glyphs need not sit in the
        // middle of the text line.
        const QPointF offset = QRectF(text).center() - QRectF(QRect(QPoint(0, 0), size)).center();
        QVERIFY2(qAbs(offset.x()) <= 1.5 && qAbs(offset.y()) <= 5,
                 qPrintable(QStringLiteral("text off centre by %1,%2").arg(offset.x()).arg(offset.y())));
    }
};

QTEST_MAIN(TestGroupEditor)
#include "tst_groupeditor.moc"
