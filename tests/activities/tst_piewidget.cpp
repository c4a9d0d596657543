// The pie chart: where slices, leader lines and texts go (worked out without a screen), and
// what the widget paints.
#include "activities/pieitem.h"
#include "activities/pielayout.h"
#include "activities/piewidget.h"
#include "foundation/scale.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Texts 10 px a character and 20 px high, placed as the alignment says.
QRect fixedMeasure(const QRect &rect, int flags, const QString &text)
{
    const int w = 10 * text.size();
    const int top = rect.center().y() - 10;
    if (flags & Qt::AlignRight)
        return QRect(rect.right() - w + 1, top, w, 20);
    return QRect(rect.left(), top, w, 20);
}

PieLayout::Metrics fixedMetrics()
{
    PieLayout::Metrics m;
    m.label = fixedMeasure;
    m.value = fixedMeasure;
    return m;
}

struct OwnedItems
{
    QList<PieItem *> items;
    explicit OwnedItems(const QList<int> &values)
    {
        for (int v : values)
            items << new PieItem(QStringLiteral("项："), v, Qt::red);
    }
    ~OwnedItems() { qDeleteAll(items); }
};

const QSize kChart(750, 440);

} // namespace

class TestPieWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setScaleRates(96, 1920); }

    void pieRect_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("wide") << QSize(750, 440) << QRect(243, 88, 264, 264);
        QTest::newRow("tall") << QSize(100, 300) << QRect(20, 120, 60, 60);
        QTest::newRow("odd side") << QSize(101, 101) << QRect(20, 20, 61, 61);
    }
    void pieRect()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, rect);
        QCOMPARE(PieLayout::pieRect(size), rect);
    }

    // Spans are truncated; the last item closes the circle at twelve o'clock; a 0 takes no angle.
    // Shapes: R / L a bent leader with the text right / left; D a label pushed down on the right,
    // U one pushed up on the left (both with a straight leader ending on the leader's circle).
    void slices_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QList<int>>("spans");
        QTest::addColumn<QString>("shapes");
        QTest::newRow("truncated, last closes")
            << QList<int>{1, 2, 4} << QList<int>{0, 1, 2} << QList<int>{90, 39, -63}
            << QList<int>{-51, -102, -207} << "RRL";
        QTest::newRow("last is 0: a gap stays")
            << QList<int>{1, 6, 0} << QList<int>{0, 1} << QList<int>{90, 39} << QList<int>{-51, -308} << "RL";
        QTest::newRow("zero in the middle") << QList<int>{1, 0, 1} << QList<int>{0, 2} << QList<int>{90, -90}
                                            << QList<int>{-180, -180} << "RL";
        QTest::newRow("one slice") << QList<int>{0, 0, 5} << QList<int>{2} << QList<int>{90}
                                   << QList<int>{-360} << "R";
        QTest::newRow("crowded right: pushed down")
            << QList<int>{1, 1, 98} << QList<int>{0, 1, 2} << QList<int>{90, 87, 84}
            << QList<int>{-3, -3, -354} << "RDL";
        QTest::newRow("crowded left: pushed up")
            << QList<int>{74, 1, 1, 24} << QList<int>{0, 1, 2, 3} << QList<int>{90, -176, -179, -182}
            << QList<int>{-266, -3, -3, -88} << "RLUL";
    }
    void slices()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<int>, items);
        QFETCH(QList<int>, starts);
        QFETCH(QList<int>, spans);
        QFETCH(QString, shapes);
        OwnedItems owned(values);
        const QList<PieLayout::Slice> slices = PieLayout::layout(kChart, owned.items, fixedMetrics());
        QCOMPARE(slices.size(), items.size());

        const QRect pie = PieLayout::pieRect(kChart);
        const QPointF centre = pie.center();
        const double outer = 1.1 * (pie.width() / 2);
        for (int i = 0; i < slices.size(); ++i) {
            const PieLayout::Slice &s = slices.at(i);
            const QChar shape = shapes.at(i);
            QCOMPARE(s.item, items.at(i));
            QCOMPARE(s.startAngle, starts.at(i));
            QCOMPARE(s.spanAngle, spans.at(i));
            // The leader starts on the rim and leaves it outwards.
            QVERIFY(std::abs(QLineF(centre, s.rim).length() - pie.width() / 2) <= 1.5);
            QVERIFY(QLineF(centre, s.elbow).length() > QLineF(centre, s.rim).length());

            const bool right = shape == 'R' || shape == 'D';
            QCOMPARE(s.right, right);
            QCOMPARE(s.bent, shape == 'R' || shape == 'L');
            if (s.bent) {
                QCOMPARE(s.end, s.elbow + QPoint(right ? 10 : -10, 0));
            } else {
                QVERIFY(std::abs(QLineF(centre, s.end).length() - outer) <= 1.5);
                if (shape == 'D')
                    QVERIFY(s.end.y() > s.elbow.y());
                else
                    QVERIFY(s.end.y() < s.elbow.y());
                // The moved text is clear of the one before it.
                const PieLayout::Slice &before = slices.at(i - 1);
                const QRect previous = before.right ? before.labelBox : before.valueBox;
                QVERIFY(!(right ? s.labelBox : s.valueBox).intersects(previous));
            }
            // Right: "label value" from the leader's end; left: the same ending at it.
            if (right) {
                QCOMPARE(s.labelBox.left(), s.end.x() + 5);
                QCOMPARE(s.valueBox.left(), s.labelBox.right());
            } else {
                QCOMPARE(s.valueBox.right(), s.end.x() - 5);
                QCOMPARE(s.labelBox.right(), s.valueBox.left());
            }
            QVERIFY(std::abs(s.labelBox.center().y() - s.end.y()) <= 2);
        }
        // Unless the last item is 0, the slices go round the whole circle.
        if (values.last() > 0) {
            int swept = 0;
            for (const PieLayout::Slice &s : slices)
                swept -= s.spanAngle;
            QCOMPARE(swept, 360);
        }
    }

    void nothingToLayOut_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("no items") << QList<int>{};
        QTest::newRow("all 0") << QList<int>{0, 0, 0};
        QTest::newRow("negative and 0") << QList<int>{-2, 0};
    }
    void nothingToLayOut()
    {
        QFETCH(QList<int>, values);
        OwnedItems owned(values);
        QVERIFY(PieLayout::layout(kChart, owned.items, fixedMetrics()).isEmpty());
    }

    // Negative values are stored as 0; the total is their sum.
    void setDataClampsAndSums()
    {
        PieWidget pie;
        pie.setData({new PieItem(QStringLiteral("同意："), 3, Qt::green),
                     new PieItem(QStringLiteral("不同意："), 2, Qt::red),
                     new PieItem(QStringLiteral("未投票："), -1, Qt::gray)});
        QCOMPARE(pie.items().at(2)->value, 0);
        QCOMPARE(pie.total(), 5);
        pie.setData({new PieItem(QStringLiteral("a"), 7, Qt::green)});
        QCOMPARE(pie.items().size(), 1);
        QCOMPARE(pie.total(), 7);
    }

    // The widget paints nothing without a total, and the slices' colours with one.
    void painting_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("no items") << QList<int>{} << false;
        QTest::newRow("total 0") << QList<int>{0, 0, 0} << false;
        QTest::newRow("three slices") << QList<int>{2, 1, 1} << true;
    }
    void painting()
    {
        QFETCH(QList<int>, values);
        QFETCH(bool, drawn);
        const QList<QColor> colours = {QColor(85, 227, 39), QColor(246, 57, 57), QColor(221, 221, 221)};
        PieWidget pie;
        pie.resize(kChart);
        QList<PieItem *> items;
        for (int i = 0; i < values.size(); ++i)
            items << new PieItem(QStringLiteral("项："), values.at(i), colours.at(i));
        pie.setData(items);
        QImage image(kChart, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Only what paintEvent draws, without the window's background.
        pie.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());

        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2)
                seen.insert(image.pixel(x, y));
        }
        if (!drawn) {
            QCOMPARE(seen, QSet<QRgb>{QColor(Qt::white).rgb()});
            return;
        }
        for (const QColor &c : colours)
            QVERIFY2(seen.contains(c.rgb()), qPrintable(c.name()));
        // The texts' grey.
        QVERIFY(seen.contains(QColor(51, 51, 51).rgb()));
    }
};

QTEST_MAIN(TestPieWidget)
#include "tst_piewidget.moc"
