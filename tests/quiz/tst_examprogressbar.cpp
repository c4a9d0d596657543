// A question's right/wrong/unanswered bar: where its parts and count markers go, and what is
// painted for empty, single-colour and crowded bars.
#include "foundation/scale.h"
#include "quiz/examprogressbar.h"
#include "quiz/examprogressgeometry.h"
#include "testenv.h"

#include <QImage>
#include <QtTest>

#include <memory>

namespace {

// Checks a question's progress bar at two levels: the positions that ExamProgressGeometry::compute
// returns, against fixed numbers, and the pixels that ExamProgressBar paints, against those
// positions. The painting tests go through paintBar, which renders an off-screen bar into an
// image; markerSpan and barRun then look for a part's exact colour in two separate bands, below
// the bar and along its middle. Both report -1 when the colour is absent, so a missing part can be
// asserted as well as a placed one. Rendering and geometry share this width, and the fixed numbers
// hold for 270 only.
constexpr int kBarWidth = 270;
constexpr int kBarHeight = 50;

// Renders without showing the widget. The image starts transparent, and the empty RenderFlags
// leave out the window background that QWidget::render draws by default, so a pixel with alpha
// above zero was painted by the bar itself; empty() depends on that.
QImage paintBar(int right, int wrong, int unanswered, bool markers = true)
{
    ExamProgressBar bar;
    bar.resize(kBarWidth, kBarHeight);
    bar.setValues(right, wrong, unanswered);
    bar.setMarkersVisible(markers);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Left and right edge of the pixels of exactly this colour in the marker band (below the bar);
// (-1, -1) when there are none.
QPair<int, int> markerSpan(const QImage &image, const QColor &colour)
{
    int left = -1;
    int right = -1;
    // The markers share their colours with the bar's parts, so the scan starts at row 12 to keep
    // the bar's own pixels out of the span.
    for (int y = 12; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != colour)
                continue;
            // A later row can reach further left than the first matching one, hence the minimum;
            // -1 stands for no match so far.
            left = left < 0 ? x : qMin(left, x);
            right = qMax(right, x);
        }
    }
    return {left, right};
}

// The run of exactly this colour along the middle line of the bar.
QPair<int, int> barRun(const QImage &image, const QColor &colour)
{
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Blended edge pixels differ from the exact colour and do not count, which is why the
        // callers allow a few pixels of tolerance.
        if (image.pixelColor(x, 5) != colour)
            continue;
        left = left < 0 ? x : left;
        right = x;
    }
    return {left, right};
}

} // namespace

class TestExamProgressBar : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
    }

    void geometry_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<QList<int>>("markers"); // right, wrong, unanswered
        QTest::addColumn<QList<int>>("ends");    // green end, red end
        // A lone marker is centred: (270 - 32) / 2 = 119. The empty green and red parts both end
        // at 0.
        QTest::newRow("only unanswered, centred")
            << 0 << 0 << 40 << QList<int>{0, 0, 119} << QList<int>{0, 0};
        QTest::newRow("only right, centred")
            << 40 << 0 << 0 << QList<int>{119, 238, 238} << QList<int>{270, 270};
        // Ends are cumulative shares rounded down: 270 * 12 / 40 = 81, and 270 * 15 / 40 = 101.25
        // gives 101.
        QTest::newRow("12 right, 3 wrong of 40")
            << 12 << 3 << 25 << QList<int>{24, 71, 166} << QList<int>{81, 101};
        // The green part is only 6 pixels wide, far less than a 32-pixel marker. Its marker stops
        // at the left edge, 0, and the red one follows directly at 0 + 32.
        QTest::newRow("small shares on the left pushed right")
            << 1 << 1 << 38 << QList<int>{0, 32, 125} << QList<int>{6, 13};
        // The mirror case: the grey marker is held at 270 - 32 = 238, and the red one ends where
        // it begins, 206 + 32 = 238.
        QTest::newRow("small shares on the right pushed left")
            << 38 << 1 << 1 << QList<int>{112, 206, 238} << QList<int>{256, 263};
    }

    void geometry()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, unanswered);
        QFETCH(QList<int>, markers);
        QFETCH(QList<int>, ends);
        const ExamProgressGeometry g = ExamProgressGeometry::compute(kBarWidth, right, wrong, unanswered);
        QCOMPARE(g.total, right + wrong + unanswered);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE((QList<int>{g.rightMarkerX, g.wrongMarkerX, g.unansweredMarkerX}), markers);
        QCOMPARE((QList<int>{g.rightEnd, g.wrongEnd}), ends);
        for (int x : markers) {
            QVERIFY(x >= 0);
            QVERIFY(x + 32 <= kBarWidth);
        }
    }

    void empty()
    {
        // With a total of zero not even the grey track may appear, so each pixel must keep the
        // transparent fill.
        const QImage image = paintBar(0, 0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y).alpha(), 0);
        }
    }

    void painted_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<bool>("markers");
        QTest::newRow("grey track, marker centred") << 0 << 0 << 40 << true;
        QTest::newRow("full green bar, marker centred") << 40 << 0 << 0 << true;
        QTest::newRow("three parts") << 12 << 3 << 25 << true;
        QTest::newRow("small shares left") << 1 << 1 << 38 << true;
        QTest::newRow("small shares right") << 38 << 1 << 1 << true;
        QTest::newRow("three parts without markers") << 12 << 3 << 25 << false;
    }

    void painted()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, unanswered);
        QFETCH(bool, markers);
        const QImage image = paintBar(right, wrong, unanswered, markers);
        // These positions come from the computation that geometry() pins to fixed numbers; what is
        // tested here is that the painting follows them.
        const ExamProgressGeometry g = ExamProgressGeometry::compute(kBarWidth, right, wrong, unanswered);
        const QColor green = ExamProgressBar::rightColour();
        const QColor red = ExamProgressBar::wrongColour();
        const QColor grey = ExamProgressBar::unansweredColour();

        // The bar: green from the left, red after it, grey for the rest; rounded ends blend.
        const auto run = [&](const QColor &c) { return barRun(image, c); };
        if (right > 0) {
            QVERIFY(run(green).first <= 3);
            // rightEnd is exclusive: for 12 of 40 it is 81, so the last green pixel is expected at
            // 80, give or take 3.
            QVERIFY(qAbs(run(green).second - (g.rightEnd - 1)) <= 3);
        } else {
            QCOMPARE(run(green).first, -1);
        }
        if (wrong > 0)
            QVERIFY(qAbs(run(red).second - (g.wrongEnd - 1)) <= 3);
        else
            QCOMPARE(run(red).first, -1);
        if (unanswered > 0)
            QVERIFY(qAbs(run(grey).second - (kBarWidth - 1)) <= 3);
        else
            QCOMPARE(run(grey).first, -1);

        // The markers: one per non-empty part, where the geometry puts it, inside the bar.
        const QList<std::tuple<int, QColor, int>> parts{{right, green, g.rightMarkerX},
                                                        {wrong, red, g.wrongMarkerX},
                                                        {unanswered, grey, g.unansweredMarkerX}};
        for (const auto &[count, colour, x] : parts) {
            const QPair<int, int> span = markerSpan(image, colour);
            // An empty part, or a bar with its markers off, must leave the colour out of the
            // marker band altogether.
            if (count == 0 || !markers) {
                QCOMPARE(span.first, -1);
                continue;
            }
            // The last pixel is inclusive: a marker starting at 24 covers 24..55, and each end may
            // be off by 1.
            QVERIFY2(qAbs(span.first - x) <= 1 && qAbs(span.second - (x + 31)) <= 1,
                     qPrintable(QStringLiteral("marker %1..%2, expected from %3")
                                    .arg(span.first)
                                    .arg(span.second)
                                    .arg(x)));
            QVERIFY(span.first >= 0 && span.second < kBarWidth);
        }
        // When one part holds all 40, the centre is checked without the geometry: 119..150 gives
        // (119 + 150 + 1) / 2 = 135, half of 270.
        if (right + wrong + unanswered == 40 && (right == 40 || unanswered == 40)) {
            const QPair<int, int> span = markerSpan(image, right == 40 ? green : grey);
            QVERIFY(qAbs((span.first + span.second + 1) / 2 - kBarWidth / 2) <= 1);
        }
    }
};

QTEST_MAIN(TestExamProgressBar)
#include "tst_examprogressbar.moc"
