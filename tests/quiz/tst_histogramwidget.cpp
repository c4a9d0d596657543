#include "foundation/scale.h"
#include "mouseinput.h"
#include "quiz/histogramgeometry.h"
#include "quiz/histogramwidget.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(HistogramBar)

namespace {

// 600 x 400 gives round figures: margin 40, row 40, axis at y 320, plot 240 high from y 80.
const QSize kChartSize(600, 400);
const QColor kBackground(Qt::black);

HistogramBar bar(const QString &label, int value)
{
    HistogramBar b;
    b.kind = 0;
    b.label = label;
    b.value = value;
    return b;
}

HistogramBar bucket(const QString &label, int right, int wrong)
{
    HistogramBar b;
    b.kind = 1;
    b.label = label;
    b.rightValue = right;
    b.wrongValue = wrong;
    b.value = right + wrong;
    return b;
}

// The chart as it paints itself onto a dark window.
QImage paint(HistogramWidget &chart)
{
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    chart.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Whether the painted chart shows, within `area` (the box itself unless given), exactly the text
// written alone with the chart's font and pen into the box.
bool showsText(const QImage &painted, const HistogramWidget &chart, const QRect &box, const QString &text,
               Qt::Alignment align = Qt::AlignCenter, QRect area = QRect())
{
    QImage alone(chart.size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(kBackground);
    // Point sizes become pixels at the widget's screen resolution, as in the chart's own painter.
    alone.setDotsPerMeterX(int(chart.logicalDpiX() / 0.0254));
    alone.setDotsPerMeterY(int(chart.logicalDpiY() / 0.0254));
    QPainter painter(&alone);
    painter.setFont(chart.chartFont());
    painter.setPen(chart.baseColor());
    painter.drawText(box, align, text);
    painter.end();
    if (area.isNull())
        area = box;
    return painted.copy(area) == alone.copy(area);
}

// The row under the axis line: where the labels stand.
QRect belowAxis(const QRect &box)
{
    return box.adjusted(0, 1, 0, 0);
}

bool greenish(QRgb c)
{
    return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40;
}

bool greyish(QRgb c)
{
    return qRed(c) > 80 && qAbs(qRed(c) - qGreen(c)) < 12 && qAbs(qGreen(c) - qBlue(c)) < 12;
}

int count(const QImage &image, const QRect &box, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

} // namespace

class TestHistogramWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setScaleRates(96, 1920); }

    void scaleTop_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("top");
        QTest::newRow("nothing") << 0 << 10;
        QTest::newRow("9") << 9 << 10;
        QTest::newRow("10 is raised") << 10 << 20;
        QTest::newRow("99") << 99 << 100;
        QTest::newRow("100 is raised") << 100 << 200;
        QTest::newRow("999") << 999 << 1000;
        QTest::newRow("1000 stays") << 1000 << 1000;
        QTest::newRow("1500 stays") << 1500 << 1500;
    }
    void scaleTop()
    {
        QFETCH(int, largest);
        QFETCH(int, top);
        QCOMPARE(HistogramGeometry::scaleTop(largest), top);
    }

    // The two grid numbers stand right-aligned left of the y axis at half and full height,
    // and the grid lines run from the y axis to two margins before the right edge.
    void gridLabels_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<QString>("half");
        QTest::addColumn<QString>("full");
        QTest::newRow("7") << 7 << "5"
                           << "10";
        QTest::newRow("10") << 10 << "10"
                            << "20";
        QTest::newRow("250") << 250 << "150"
                             << "300";
        QTest::newRow("1500") << 1500 << "750"
                              << "1500";
    }
    void gridLabels()
    {
        QFETCH(int, largest);
        QFETCH(QString, half);
        QFETCH(QString, full);
        HistogramWidget chart;
        chart.resize(kChartSize);
        chart.setMode(0);
        chart.setBars({bar("A", 1), bar("B", largest), bar("C", 0)});
        const QImage image = paint(chart);

        // Plot from y 80 to the axis at 320: grid lines at 200 and 80, numbers in 40-high boxes
        // centred on them, left of the axis (at x 40, or further right for wider numbers).
        const int margin = chart.chartGeometry().margin();
        QVERIFY(margin >= 40);
        const QRect halfBox(0, 180, margin, 40);
        const QRect fullBox(0, 60, margin, 40);
        QVERIFY(showsText(image, chart, halfBox, half, Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(showsText(image, chart, fullBox, full, Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(count(image, halfBox, greyish) > 0);
        const int right = kChartSize.width();
        for (int y : {200, 80}) {
            QCOMPARE(QColor(image.pixel(margin + 20, y)), chart.baseColor());
            QCOMPARE(QColor(image.pixel(right - 2 * margin - 1, y)), chart.baseColor());
            QCOMPARE(QColor(image.pixel(right - 2 * margin + 10, y)), kBackground);
        }
        // The axes: x from the margin to the last margin, y up to the first row.
        QCOMPARE(QColor(image.pixel(right - margin - 1, 320)), chart.baseColor());
        QCOMPARE(QColor(image.pixel(margin, 45)), chart.baseColor());
    }

    // A class of 200 in a small chart: the scale's 100 and 200 and a bar's 145 fit their boxes,
    // which stay within the chart.
    void threeDigitNumbersFit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(300, 200);
        QTest::newRow("phone result") << QSize(420, 260);
        QTest::newRow("wide") << QSize(900, 400);
    }
    void threeDigitNumbersFit()
    {
        QFETCH(QSize, size);
        HistogramWidget chart;
        chart.resize(size);
        chart.setMode(HistogramGeometry::AnswerMode);
        chart.setBars({bar("A", 12), bar("B", 43), bar("C", 0), bar("D", 0), bar("未答", 145)});
        const QFontMetrics metrics(chart.chartFont());
        const HistogramGeometry geometry = chart.chartGeometry();
        const int top = HistogramGeometry::scaleTop(chart.bars());
        QCOMPARE(top, 200);
        for (int i = 1; i <= chart.gridLineCount(); ++i) {
            const QString number =
                QString::number(HistogramGeometry::gridValue(i, chart.gridLineCount(), top));
            QVERIFY2(geometry.gridLabelRect(i, chart.gridLineCount()).width() >=
                         metrics.horizontalAdvance(number),
                     qPrintable(number));
        }
        const QRect chartRect(QPoint(0, 0), size);
        for (int i = 0; i < chart.bars().size(); ++i) {
            const QRect box = geometry.valueRect(geometry.paintedRect(i, chart.bars().at(i), top));
            QVERIFY(box.width() >= metrics.horizontalAdvance(QString::number(chart.bars().at(i).value)));
            QVERIFY(chartRect.contains(QRect(box.left(), chartRect.top(), box.width(), 1)));
        }
    }

    // Three answer bars in slots of 160: 80 wide from x 120, 280 and 440.
    void answerBars()
    {
        HistogramWidget chart;
        chart.resize(kChartSize);
        chart.setMode(0);
        chart.setBars({bar("A", 0), bar("B", 5), bar("未答", 2)});
        const QImage image = paint(chart);
        const int top = 10;

        // A value of 0: nothing filled above the axis, yet its label and its 0.
        QCOMPARE(count(image, QRect(121, 82, 78, 236), greenish), 0);
        QVERIFY(showsText(image, chart, QRect(120, 280, 80, 40), QStringLiteral("0")));
        const QRect labelA(80, 320, 160, 40);
        QVERIFY(showsText(image, chart, labelA, QStringLiteral("A"), Qt::AlignCenter, belowAxis(labelA)));

        // 5 of 10 is 120 high: filled inside, outlined in the base colour, the count over it.
        const int h = 5 * 240 / top;
        QCOMPARE(QColor(image.pixel(320, 320 - h / 2)), chart.rightColor());
        QCOMPARE(QColor(image.pixel(280, 320 - h / 2)), chart.baseColor());
        QCOMPARE(QColor(image.pixel(320, 320 - h - 2)), kBackground);
        QVERIFY(showsText(image, chart, QRect(280, 320 - h - 40, 80, 40), QStringLiteral("5")));
        const QRect labelC(400, 320, 160, 40);
        QVERIFY(showsText(image, chart, labelC, QStringLiteral("未答"), Qt::AlignCenter, belowAxis(labelC)));
    }

    void ownColourBars()
    {
        HistogramWidget chart;
        chart.resize(kChartSize);
        chart.setMode(0);
        HistogramBar red = bar("B", 5);
        red.kind = 2;
        red.color = QColor(226, 0, 24);
        HistogramBar none = bar("C", 5);
        none.kind = 7;
        chart.setBars({bar("A", 5), red, none});
        const QImage image = paint(chart);
        QCOMPARE(QColor(image.pixel(160, 260)), chart.rightColor());
        QCOMPARE(QColor(image.pixel(320, 260)), red.color);
        // A kind without a rectangle: only its number over where the bar would be.
        QCOMPARE(count(image, QRect(441, 201, 78, 117), greyish) +
                     count(image, QRect(441, 201, 78, 117), greenish),
                 0);
        QVERIFY(showsText(image, chart, QRect(440, 160, 80, 40), QStringLiteral("5")));
    }

    // Time layout: a bucket of 3 right of 5 stacks 3 in the right colour under 2 in the base
    // colour; over it "3/5" with the 3 in the right colour, the slash and 5 in the base colour.
    void timeBucket()
    {
        HistogramWidget chart;
        chart.resize(kChartSize);
        chart.setMode(1);
        chart.setBars({bucket("2", 3, 2), bucket("4", 0, 0), bucket("6", 1, 0)});
        const QImage image = paint(chart);

        // Slots of 160, bars 80 wide from x 40 + 8 = 48; 3 of 10 is 72 high, 2 of 10 48.
        QCOMPARE(QColor(image.pixel(88, 320 - 36)), chart.rightColor());
        QCOMPARE(QColor(image.pixel(88, 320 - 72 - 24)), chart.baseColor());
        QCOMPARE(QColor(image.pixel(120, 320 - 72 - 48 - 3)), kBackground);

        const QRect over(48 - 40, 320 - 120 - 40, 160, 40);
        const QFontMetrics metrics(chart.chartFont(), &chart);
        const QRect box = metrics.boundingRect(over, Qt::AlignCenter, QStringLiteral("3/5"));
        const int split = box.left() + metrics.horizontalAdvance(QLatin1Char('3'));
        // A pixel's band at the seam, where anti-aliasing of the two glyphs may meet.
        const QRect left(box.left(), box.top(), split - 1 - box.left(), box.height());
        const QRect right(split + 1, box.top(), box.right() - split, box.height());
        QVERIFY(count(image, left, greenish) > 0);
        QCOMPARE(count(image, left, greyish), 0);
        QCOMPARE(count(image, right, greenish), 0);
        QVERIFY(count(image, right, greyish) > 0);
        // Nothing of that text outside its box (the y axis at x 40 aside).
        const QRect overRight(41, over.top(), over.right() - 40, over.height());
        QVERIFY(overRight.contains(box));
        QCOMPARE(count(image, overRight, greenish), count(image, box, greenish));
        QCOMPARE(count(image, overRight, greyish), count(image, box, greyish));

        // The label centred on the bar's right edge: the bucket's upper bound.
        const QRect label(48, 320, 160, 40);
        QVERIFY(showsText(image, chart, label, QStringLiteral("2"), Qt::AlignCenter, belowAxis(label)));
    }

    // Time layout at the sizes the result windows give the chart: the first bucket's "right/total"
    // stays right of the y axis (over it stand the scale's numbers), and the unit stands clear of
    // the last bucket's label, inside the chart.
    void timeTextsKeepApart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("buckets");
        QTest::newRow("600x400, 3 buckets") << QSize(600, 400) << 3;
        QTest::newRow("600x400, 10 buckets") << QSize(600, 400) << 10;
        QTest::newRow("small screen, 10 buckets") << QSize(420, 260) << 10;
        QTest::newRow("large screen, 10 buckets") << QSize(1200, 700) << 10;
        QTest::newRow("large screen, 1 bucket") << QSize(1200, 700) << 1;
    }
    void timeTextsKeepApart()
    {
        QFETCH(QSize, size);
        QFETCH(int, buckets);
        const HistogramGeometry geometry(size, buckets, HistogramGeometry::TimeMode);
        for (int i = 0; i < buckets; ++i) {
            const QRect bar = geometry.paintedRect(i, bucket(QString::number(3 * (i + 1)), 4, 1), 10);
            const QRect value = geometry.valueRect(bar);
            QVERIFY2(value.left() > geometry.margin(), qPrintable(QString::number(value.left())));
            // Still centred over its bar.
            QCOMPARE(value.center().x(), bar.left() + geometry.barWidth() / 2 - (value.width() > 0 ? 1 : 0));
        }
        const QRect last = geometry.labelRect(geometry.barRect(buckets - 1, 0));
        const QRect unit = geometry.unitRect();
        QVERIFY2(unit.left() > last.right(),
                 qPrintable(QStringLiteral("%1 %2").arg(unit.left()).arg(last.right())));
        QVERIFY(QRect(QPoint(), size).contains(unit));

        // Painted: the unit's ink stays in its box, and the first value's ink right of the axis.
        HistogramWidget chart;
        chart.resize(size);
        chart.setMode(1);
        QList<HistogramBar> bars;
        for (int i = 0; i < buckets; ++i)
            bars << bucket(QString::number(3 * (i + 1)), 12, 28);
        chart.setBars(bars);
        chart.setUnitText(QStringLiteral("时间(s)"));
        const QImage image = paint(chart);
        const QRect beforeUnit(last.right() + 1, unit.top() + 1, unit.left() - last.right() - 1,
                               unit.height() - 1);
        QCOMPARE(count(image, beforeUnit, greyish), 0);
    }

    void textsAroundThePlot()
    {
        HistogramWidget chart;
        chart.resize(kChartSize);
        chart.setMode(1);
        chart.setBars({bucket("1", 1, 0)});
        chart.setCaption(QStringLiteral("时间分布图"));
        chart.setUnitText(QStringLiteral("时间(s)"));
        chart.setAxisTitle(QStringLiteral("人数(人)"));
        chart.setTitle(QStringLiteral("平均答题时间: 3s"));
        const QImage image = paint(chart);
        const QRect caption(0, 360, 600, 40);
        QVERIFY(showsText(image, chart, caption, chart.caption()));
        // The title in yellow across the top row, the axis title under it at the left.
        int yellow = 0;
        for (int x = 0; x < 600; ++x) {
            for (int y = 0; y < 40; ++y) {
                const QRgb c = image.pixel(x, y);
                yellow += qRed(c) > 120 && qGreen(c) > 120 && qBlue(c) < 40 ? 1 : 0;
            }
        }
        QVERIFY(yellow > 0);
    }

    void nothingWithoutBars()
    {
        HistogramWidget chart;
        chart.resize(kChartSize);
        chart.setCaption(QStringLiteral("答案分布图"));
        chart.setTitle(QStringLiteral("标题"));
        QImage blank(kChartSize, QImage::Format_ARGB32_Premultiplied);
        blank.fill(kBackground);
        QCOMPARE(paint(chart), blank);
    }

    void scale()
    {
        HistogramWidget chart;
        chart.setBaseGeometry(10, 20, 500, 300);
        QCOMPARE(chart.textScale(), 1.0f);
        const QFont full = chart.chartFont();
        chart.scale(0.8f, 0.5f);
        QCOMPARE(chart.textScale(), 0.5f);
        QCOMPARE(chart.geometry(), QRect(8, 10, 400, 150));
        QCOMPARE(chart.chartFont().pointSize(), int(0.5f * float(scaledFontPointSize(14))));
        QVERIFY(chart.chartFont().pointSize() < full.pointSize());
    }

    void defaults()
    {
        HistogramWidget chart;
        QCOMPARE(chart.mode(), 1);
        QCOMPARE(chart.gridLineCount(), 2);
        QCOMPARE(chart.rightColor(), QColor(164, 250, 3));
        QCOMPARE(chart.baseColor(), QColor(240, 240, 240));
    }

    // Columns of three bars on 600 x 400: 80 wide over y 80..319. Answer layout from x 120,
    // 280 and 440; time layout from x 48, 208 and 368. Any other layout: the first column only,
    // at its answer-layout place.
    void hitTest_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("index");

        const QPoint far(5, 5);
        QTest::newRow("answer: inside the first") << 0 << QPoint(160, 200) << QPoint(160, 200) << 0;
        QTest::newRow("answer: left edge") << 0 << QPoint(120, 200) << QPoint(120, 200) << 0;
        QTest::newRow("answer: right edge") << 0 << QPoint(199, 200) << QPoint(199, 200) << 0;
        QTest::newRow("answer: top edge") << 0 << QPoint(300, 80) << QPoint(300, 80) << 1;
        QTest::newRow("answer: bottom edge") << 0 << QPoint(300, 319) << QPoint(300, 319) << 1;
        QTest::newRow("answer: third") << 0 << QPoint(500, 150) << QPoint(500, 150) << 2;
        QTest::newRow("answer: between bars") << 0 << QPoint(200, 200) << QPoint(200, 200) << -1;
        QTest::newRow("answer: gap before the third") << 0 << QPoint(439, 200) << QPoint(439, 200) << -1;
        QTest::newRow("answer: over the plot") << 0 << QPoint(160, 79) << QPoint(160, 79) << -1;
        QTest::newRow("answer: label row") << 0 << QPoint(160, 340) << QPoint(160, 340) << -1;
        QTest::newRow("answer: left of the bars") << 0 << QPoint(60, 200) << QPoint(60, 200) << -1;
        QTest::newRow("answer: pressed elsewhere, released on a bar") << 0 << far << QPoint(300, 200) << 1;
        QTest::newRow("answer: pressed on a bar, released elsewhere") << 0 << QPoint(300, 200) << far << -1;
        QTest::newRow("time: left edge") << 1 << QPoint(48, 200) << QPoint(48, 200) << 0;
        QTest::newRow("time: right edge") << 1 << QPoint(127, 300) << QPoint(127, 300) << 0;
        QTest::newRow("time: between bars") << 1 << QPoint(128, 200) << QPoint(128, 200) << -1;
        QTest::newRow("time: second") << 1 << QPoint(250, 200) << QPoint(250, 200) << 1;
        QTest::newRow("time: third's right edge") << 1 << QPoint(447, 100) << QPoint(447, 100) << 2;
        QTest::newRow("time: label row") << 1 << QPoint(250, 330) << QPoint(250, 330) << -1;
        QTest::newRow("other: first column") << 5 << QPoint(160, 200) << QPoint(160, 200) << 0;
        QTest::newRow("other: second column") << 5 << QPoint(300, 200) << QPoint(300, 200) << -1;
        QTest::newRow("other: time place") << 5 << QPoint(60, 200) << QPoint(60, 200) << -1;
    }
    void hitTest()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(int, index);

        HistogramWidget chart;
        chart.resize(kChartSize);
        chart.setMode(mode);
        const QList<HistogramBar> bars{bar("A", 3), bar("B", 1), bar("未答", 2)};
        chart.setBars(bars);
        QSignalSpy clicks(&chart, &HistogramWidget::item_click);
        QSignalSpy plainClicks(&chart, &IWidget::clicked);
        MouseInput::press(&chart, press);
        MouseInput::release(&chart, release);
        if (index < 0) {
            QCOMPARE(clicks.count(), 0);
        } else {
            QCOMPARE(clicks.count(), 1);
            QCOMPARE(clicks.at(0).at(0).toInt(), index);
            QCOMPARE(clicks.at(0).at(1).toString(), bars.at(index).label);
        }
        QCOMPARE(plainClicks.count(), 0);
    }

    void noClickWithoutBars()
    {
        HistogramWidget chart;
        chart.resize(kChartSize);
        QSignalSpy clicks(&chart, &HistogramWidget::item_click);
        MouseInput::press(&chart, QPoint(160, 200));
        MouseInput::release(&chart, QPoint(160, 200));
        QCOMPARE(clicks.count(), 0);
    }
};

QTEST_MAIN(TestHistogramWidget)
#include "tst_histogramwidget.moc"
