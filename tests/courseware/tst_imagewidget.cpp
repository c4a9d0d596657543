/*
 * Tests the canvas widget in two stages: first the pure arithmetic that places a picture on a
 * canvas, then live widgets that are painted through grab() and read back as pixels. The
 * arithmetic is tried through the static placement(), whose transform is reduced to the rectangle
 * it gives on the canvas. The widget tests depend on order: while fitting is on, scale() holds the
 * factor of the last paint, so a grab has to come before each check of a fitted scale. Every test
 * that needs a widget builds its own, so no state passes from one to the next.
 */
#include "courseware/imagewidget.h"

#include <QtTest>

namespace {

// Where the whole picture lands on the canvas.
QRectF landing(const ImageWidget::Placement &p, const QSize &picture)
{
    // mapRect gives the upright bounding box of the mapped picture. At the quarter turns used here
    // that box is the picture itself; at a slanted angle it would be larger than the picture.
    return p.transform.mapRect(QRectF(QPointF(0, 0), QSizeF(picture)));
}

QPixmap filled(const QSize &size, const QColor &colour)
{
    QPixmap pixmap(size);
    // A new QPixmap has undefined content until it is filled, and the pixel checks need one known
    // colour.
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

class TestImageWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("autoFit");
        // The row values must have exactly the column's type, hence 1.0f and not 1.0 in the rows
        // below.
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<float>("expectedScale");
        QTest::addColumn<QRectF>("expectedRect");

        // The smaller ratio wins (0.5 across, 0.45 down); centred across, flush top and bottom.
        QTest::newRow("large picture fitted") << QSize(1500, 900) << QSize(3000, 2000) << true << 1.0f << 0
                                              << 0.45f << QRectF(75, 0, 1350, 900);
        QTest::newRow("small picture not enlarged")
            << QSize(1500, 900) << QSize(200, 100) << true << 1.0f << 0 << 1.0f << QRectF(650, 400, 200, 100);
        QTest::newRow("exact size") << QSize(1500, 900) << QSize(1500, 900) << true << 1.0f << 0 << 1.0f
                                    << QRectF(0, 0, 1500, 900);
        // Across 1500 / 3000 = 0.5, down 900 / 450 = 2, so 0.5 wins. The height becomes 225 and
        // leaves (900 - 225) / 2 = 337.5 above, a half pixel that QRectF keeps.
        QTest::newRow("only too wide") << QSize(1500, 900) << QSize(3000, 450) << true << 1.0f << 0 << 0.5f
                                       << QRectF(0, 337.5, 1500, 225);
        // The scale a fitting canvas is given is ignored.
        QTest::newRow("fit ignores scale")
            << QSize(1500, 900) << QSize(200, 100) << true << 3.0f << 0 << 1.0f << QRectF(650, 400, 200, 100);
        QTest::newRow("own scale enlarges") << QSize(1500, 900) << QSize(200, 100) << false << 2.0f << 0
                                            << 2.0f << QRectF(550, 350, 400, 200);
        // Centred even when larger than the canvas: 750 - 3000 / 2 = -750 and 450 - 2000 / 2 =
        // -550, so equal parts are cut off on opposite sides.
        QTest::newRow("own scale may overhang") << QSize(1500, 900) << QSize(3000, 2000) << false << 1.0f << 0
                                                << 1.0f << QRectF(-750, -550, 3000, 2000);
        // Width and height swap while the centre (750, 450) stays: 100 x 200 starts at 750 - 50 =
        // 700 and 450 - 100 = 350.
        QTest::newRow("quarter turn about the centre") << QSize(1500, 900) << QSize(200, 100) << true << 1.0f
                                                       << 90 << 1.0f << QRectF(700, 350, 100, 200);
        // The fit measures the unturned picture: turned, it overhangs top and bottom.
        QTest::newRow("quarter turn fits unturned") << QSize(1500, 900) << QSize(3000, 2000) << true << 1.0f
                                                    << 90 << 0.45f << QRectF(300, -225, 900, 1350);
        // 450 is 360 + 90, so the rectangle equals that of the single quarter turn.
        QTest::newRow("turns past a full circle") << QSize(1500, 900) << QSize(200, 100) << true << 1.0f
                                                  << 450 << 1.0f << QRectF(700, 350, 100, 200);
        // Integer halves: an odd canvas and picture round their centres down.
        QTest::newRow("odd sizes") << QSize(401, 301) << QSize(101, 51) << true << 1.0f << 0 << 1.0f
                                   << QRectF(150, 125, 101, 51);
    }
    void placement()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, picture);
        QFETCH(bool, autoFit);
        QFETCH(float, scale);
        QFETCH(int, rotation);
        QFETCH(float, expectedScale);
        QFETCH(QRectF, expectedRect);

        const ImageWidget::Placement p = ImageWidget::placement(canvas, picture, autoFit, scale, rotation);
        QVERIFY2(qFuzzyCompare(p.scale, expectedScale), qPrintable(QString::number(double(p.scale))));
        const QRectF rect = landing(p, picture);
        // The scale is a float, so products such as 3000 x 0.45f miss the whole number by a small
        // fraction; a thousandth of a pixel absorbs that.
        const auto near = [](qreal a, qreal b) { return qAbs(a - b) < 1e-3; };
        QVERIFY2(near(rect.x(), expectedRect.x()) && near(rect.y(), expectedRect.y()) &&
                     near(rect.width(), expectedRect.width()) && near(rect.height(), expectedRect.height()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(rect.x())
                                .arg(rect.y())
                                .arg(rect.width())
                                .arg(rect.height())));
    }

    void startsEmptyFittedAndUnturned()
    {
        ImageWidget widget;
        QVERIFY(widget.pixmap().isNull());
        QVERIFY(widget.autoFit());
        QCOMPARE(widget.scale(), 1.0f);
        QCOMPARE(widget.rotation(), 0);
        QCOMPARE(widget.minimumSize(), QSize(400, 300));
        // Nothing to draw: the canvas stays as it is and the scale is untouched.
        widget.resize(500, 400);
        const QImage shot = widget.grab().toImage();
        QVERIFY(!shot.isNull());
        QCOMPARE(widget.scale(), 1.0f);
    }

    // What the canvas paints: a red picture lands where the placement says, and a fitted paint
    // leaves its factor in scale().
    void paintsFittedAndCentred_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<float>("expectedScale");
        QTest::addColumn<QRect>("inside");
        QTest::newRow("3000 x 2000") << QSize(3000, 2000) << 0.45f << QRect(75, 0, 1350, 900);
        QTest::newRow("200 x 100") << QSize(200, 100) << 1.0f << QRect(650, 400, 200, 100);
    }
    void paintsFittedAndCentred()
    {
        QFETCH(QSize, picture);
        QFETCH(float, expectedScale);
        QFETCH(QRect, inside);

        // The canvas lies on a white parent and the parent is grabbed, so the pixels beside the
        // picture have a known background that cannot be red.
        QWidget frame;
        frame.setAutoFillBackground(true);
        QPalette palette = frame.palette();
        palette.setColor(QPalette::Window, Qt::white);
        frame.setPalette(palette);
        ImageWidget widget(&frame);
        widget.setGeometry(0, 0, 1500, 900);
        frame.resize(1500, 900);
        widget.setPixmap(filled(picture, Qt::red));
        const QImage shot = frame.grab().toImage();
        QVERIFY(qFuzzyCompare(widget.scale(), expectedScale));
        QVERIFY(widget.autoFit());

        const QColor red(Qt::red);
        QCOMPARE(shot.pixelColor(inside.center()), red);
        QCOMPARE(shot.pixelColor(inside.topLeft() + QPoint(1, 1)), red);
        // QRect::bottomRight() is the last pixel inside, (1424, 899) for the wide picture. One
        // pixel further in keeps clear of any blending at the edge.
        QCOMPARE(shot.pixelColor(inside.bottomRight() - QPoint(1, 1)), red);
        // Just outside on every side that has room: the canvas.
        if (inside.left() > 0) {
            QVERIFY(shot.pixelColor(inside.left() - 2, inside.center().y()) != red);
            QVERIFY(shot.pixelColor(inside.right() + 2, inside.center().y()) != red);
        }
        if (inside.top() > 0) {
            QVERIFY(shot.pixelColor(inside.center().x(), inside.top() - 2) != red);
            QVERIFY(shot.pixelColor(inside.center().x(), inside.bottom() + 2) != red);
        }
    }

    void setScaleTurnsFittingOff()
    {
        ImageWidget widget;
        widget.resize(1500, 900);
        widget.setPixmap(filled(QSize(3000, 2000), Qt::blue));
        // This paint works out the fitted 0.45; without it scale() would not yet hold that factor.
        widget.grab();
        QVERIFY(qFuzzyCompare(widget.scale(), 0.45f));

        widget.setScale(0.45f * 1.1f);
        QVERIFY(!widget.autoFit());
        // A larger canvas no longer changes the scale, and the picture is drawn at it.
        widget.resize(1900, 1000);
        const QImage shot = widget.grab().toImage();
        QVERIFY(qFuzzyCompare(widget.scale(), 0.495f));
        // 3000 x 0.495 = 1485 wide about the centre 950: from 207.5 to 1692.5.
        QCOMPARE(shot.pixelColor(210, 500), QColor(Qt::blue));
        // This pixel tells the kept scale from a new fit: fitted at 0.5 the picture would be 1500
        // wide, start at 200 and cover x = 204.
        QVERIFY(shot.pixelColor(204, 500) != QColor(Qt::blue));

        // Fitting again follows the canvas.
        widget.setAutoFit(true);
        widget.grab();
        // The canvas is now 1900 x 1000: the smaller of 1900 / 3000 and 1000 / 2000 is 0.5.
        QVERIFY(qFuzzyCompare(widget.scale(), 0.5f));
    }

    void setRotationKeepsTheValue()
    {
        ImageWidget widget;
        widget.setRotation(-90);
        widget.setRotation(widget.rotation() - 90);
        // Not reduced modulo 360.
        QCOMPARE(widget.rotation(), -180);
        widget.setRotation(450);
        QCOMPARE(widget.rotation(), 450);
        // Unlike setScale(), turning the picture leaves fitting on.
        QVERIFY(widget.autoFit());
    }
};

QTEST_MAIN(TestImageWidget)
#include "tst_imagewidget.moc"
