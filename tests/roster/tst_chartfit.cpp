/*
 * Checks the two static ChartFit calculations through data tables: bounds() turns block corners
 * and one shared extent into limits and a content size, and transform() fits such a content
 * rectangle into a widget. Each table supplies the input and the expected result to the test of
 * the same name. The tests share no state.
 */
#include "roster/chartfit.h"

#include <QtTest>

class TestChartFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bounds_data()
    {
        // Each corner is a top-left point, and one extent applies to them all. Content counts both
        // end pixels, so it is one more than max minus min, except that no items give 0 and not 1.
        QTest::addColumn<QList<QPoint>>("corners");
        QTest::addColumn<QSize>("extent");
        QTest::addColumn<QRect>("expected"); // minX, minY, maxX - minX, maxY - minY
        QTest::addColumn<QSize>("content");
        QTest::newRow("no items: all zero")
            << QList<QPoint>() << QSize(10, 10) << QRect(0, 0, 0, 0) << QSize(0, 0);
        QTest::newRow("one item") << QList<QPoint>{{5, 7}} << QSize(10, 20) << QRect(5, 7, 10, 20)
                                  << QSize(11, 21);
        // The extremes come from different corners: x runs from -30 to 20 + 10 = 30 and y from -10
        // to 40 + 10 = 50, hence 60 each way and a content of 61.
        QTest::newRow("negative corners") << QList<QPoint>{{-30, 40}, {20, -10}} << QSize(10, 10)
                                          << QRect(-30, -10, 60, 60) << QSize(61, 61);
    }
    void bounds()
    {
        QFETCH(QList<QPoint>, corners);
        QFETCH(QSize, extent);
        QFETCH(QRect, expected);
        QFETCH(QSize, content);
        const ChartFit::Bounds b = ChartFit::bounds(corners, extent);
        QCOMPARE(b.minX, expected.x());
        QCOMPARE(b.minY, expected.y());
        QCOMPARE(b.maxX - b.minX, expected.width());
        QCOMPARE(b.maxY - b.minY, expected.height());
        QCOMPARE(QSize(b.width, b.height), content);
    }

    // The chart's middle lands on the widget's middle; a chart larger than the widget shrinks
    // evenly until its longer side fits, and one that fits keeps its size.
    void transform_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<QSize>("content");
        QTest::addColumn<double>("scale");
        QTest::newRow("fits") << QSize(400, 300) << QPoint(0, 0) << QSize(200, 100) << 1.0;
        QTest::newRow("fits, shifted origin") << QSize(400, 300) << QPoint(-50, 30) << QSize(200, 100) << 1.0;
        // The smaller ratio decides: 400 / 800 = 0.5 against 300 / 100 = 3.
        QTest::newRow("too wide") << QSize(400, 300) << QPoint(0, 0) << QSize(800, 100) << 0.5;
        QTest::newRow("too tall") << QSize(400, 300) << QPoint(10, 10) << QSize(100, 600) << 0.5;
        QTest::newRow("empty chart") << QSize(400, 300) << QPoint(0, 0) << QSize(0, 0) << 1.0;
    }
    void transform()
    {
        QFETCH(QSize, widget);
        QFETCH(QPoint, origin);
        QFETCH(QSize, content);
        QFETCH(double, scale);
        // Starts at a value no row expects, so a scale that is never written fails the comparison.
        double got = -1;
        const QTransform t = ChartFit::transform(widget, origin, content, &got);
        QCOMPARE(got, scale);
        const QPointF middle =
            t.map(QPointF(origin.x() + content.width() / 2.0, origin.y() + content.height() / 2.0));
        // One pixel of slack leaves room for a rounded offset.
        QVERIFY2(qAbs(middle.x() - widget.width() / 2.0) <= 1.0, qPrintable(QString::number(middle.x())));
        QVERIFY2(qAbs(middle.y() - widget.height() / 2.0) <= 1.0, qPrintable(QString::number(middle.y())));
        const QRectF drawn = t.mapRect(QRectF(origin, content));
        QVERIFY(drawn.width() <= widget.width() + 1.0);
        QVERIFY(drawn.height() <= widget.height() + 1.0);
        // Widget points map back to the chart points they show.
        QCOMPARE(t.inverted().map(t.map(QPointF(origin))), QPointF(origin));
    }
};

QTEST_APPLESS_MAIN(TestChartFit)
#include "tst_chartfit.moc"
