#include "platform/pdfview/pageimagecache.h"
#include "platform/pdfview/pagezoom.h"

#include <QtTest>

// The PDF page view's zoom maths and its bounded cache of rendered pages.
class TestPdfPageParts : public QObject
{
    Q_OBJECT

    static QImage pageImage(const QSize &size)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }

private Q_SLOTS:
    void cacheKeepsTheRecentPages_data()
    {
        // Operations: "i3" keeps page 3 at 100 x 100 (40 000 bytes), "i3w" at 200 x 100; "f3" looks
        // page 3 up at 100 x 100. Remaining: the pages the cache still holds.
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<QString>("operations");
        QTest::addColumn<QString>("remaining");
        const qint64 plenty = 1 << 30;
        QTest::newRow("entry bound") << plenty << 3 << "i1 i2 i3 i4 i5"
                                     << "5 4 3";
        QTest::newRow("byte bound") << qint64(100000) << 10 << "i1 i2 i3 i4"
                                    << "4 3";
        QTest::newRow("a page looked up outlives older ones") << plenty << 3 << "i1 i2 i3 f1 i4"
                                                              << "4 1 3";
        QTest::newRow("a miss changes nothing") << plenty << 3 << "i1 i2 i3 f9 i4"
                                                << "4 3 2";
        QTest::newRow("one page over the budget stays") << qint64(1000) << 10 << "i1 i2"
                                                        << "2";
        QTest::newRow("a wide page counts double") << qint64(120000) << 10 << "i1 i2 i3w"
                                                   << "3w 2";
        QTest::newRow("another size is another entry") << plenty << 10 << "i1 i1w"
                                                       << "1w 1";
        QTest::newRow("the same page again replaces it") << plenty << 10 << "i1 i2 i1"
                                                         << "1 2";
    }

    void cacheKeepsTheRecentPages()
    {
        QFETCH(qint64, budget);
        QFETCH(int, maxEntries);
        QFETCH(QString, operations);
        QFETCH(QString, remaining);
        PageImageCache cache(budget, maxEntries);
        const auto sizeOf = [](const QString &key) {
            return key.endsWith('w') ? QSize(200, 100) : QSize(100, 100);
        };
        const auto pageOf = [](const QString &key) {
            return QStringRef(&key).left(key.size() - key.endsWith('w')).toInt();
        };
        for (const QString &op : operations.split(' ')) {
            const QString key = op.mid(1);
            if (op.startsWith('i')) {
                cache.insert(pageOf(key), sizeOf(key), pageImage(sizeOf(key)));
            } else {
                const QImage found = cache.find(pageOf(key), sizeOf(key));
                QCOMPARE(found.isNull(), !cache.contains(pageOf(key), sizeOf(key)));
                if (!found.isNull())
                    QCOMPARE(found.size(), sizeOf(key));
            }
        }
        const QStringList expected = remaining.split(' ');
        QCOMPARE(cache.count(), expected.size());
        qint64 bytes = 0;
        for (const QString &key : expected) {
            QVERIFY2(cache.contains(pageOf(key), sizeOf(key)), qPrintable(key));
            bytes += pageImage(sizeOf(key)).sizeInBytes();
        }
        QCOMPARE(cache.bytes(), bytes);
        cache.clear();
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.bytes(), qint64(0));
    }

    void zoomSteps_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<double>("factor");
        QTest::newRow("none") << "" << 1.0;
        QTest::newRow("in") << "+" << 1.25;
        QTest::newRow("in twice") << "++" << 1.5625;
        QTest::newRow("out") << "-" << 0.8;
        QTest::newRow("in and out again") << "+++---" << 1.0;
        QTest::newRow("stops at the top") << QString(20, '+') << 4.0;
        QTest::newRow("stops at the bottom") << QString(20, '-') << 0.25;
        QTest::newRow("back from the top") << QString(20, '+') + "-" << 3.2;
    }

    void zoomSteps()
    {
        QFETCH(QString, steps);
        QFETCH(double, factor);
        PageZoom zoom;
        // A small page in a small view: the pixel bound plays no part here.
        const QSizeF a5(420, 595);
        for (const QChar step : steps) {
            if (step == '+')
                zoom.zoomIn(a5, QSize(400, 300), 1.0);
            else
                zoom.zoomOut();
        }
        QVERIFY2(qAbs(zoom.factor() - factor) < 1e-9, qPrintable(QString::number(zoom.factor())));
    }

    void targetSize_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<int>("zoomSteps");
        QTest::addColumn<QSize>("expected");
        const QSizeF a4(595.276, 841.89);
        // Fitted into the room the margins leave: 1064 high for a 1080 view.
        QTest::newRow("A4 in 1920x1080") << a4 << QSize(1920, 1080) << qreal(1) << 0 << QSize(752, 1064);
        QTest::newRow("landscape fits the width")
            << QSizeF(800, 450) << QSize(1016, 1000) << qreal(1) << 0 << QSize(1000, 563);
        QTest::newRow("device pixels") << a4 << QSize(1920, 1080) << qreal(2) << 0 << QSize(1505, 2128);
        QTest::newRow("one step in") << a4 << QSize(1920, 1080) << qreal(1) << 1 << QSize(940, 1330);
        QTest::newRow("tiny view") << a4 << QSize(3, 3) << qreal(1) << 0 << QSize(1, 1);
        QTest::newRow("empty page") << QSizeF(0, 0) << QSize(1920, 1080) << qreal(1) << 0 << QSize();
    }

    void targetSize()
    {
        QFETCH(QSizeF, points);
        QFETCH(QSize, viewport);
        QFETCH(qreal, dpr);
        QFETCH(int, zoomSteps);
        QFETCH(QSize, expected);
        PageZoom zoom;
        for (int i = 0; i < zoomSteps; ++i)
            QVERIFY(zoom.zoomIn(points, viewport, dpr));
        QCOMPARE(zoom.targetSize(points, viewport, dpr), expected);
    }

    // A page never renders past the pixel bound: zooming in stops short of it, and a window that
    // grows afterwards gets the page at the bound, in its shape.
    void pixelBound()
    {
        const QSizeF a4(595.276, 841.89);
        const QSize big(3840, 2160);
        PageZoom zoom;
        int steps = 0;
        while (zoom.zoomIn(a4, big, 1.0))
            ++steps;
        QVERIFY(steps > 0);
        QVERIFY(zoom.factor() < PageZoom::kMaxFactor);
        QSize size = zoom.targetSize(a4, big, 1.0);
        QVERIFY(qint64(size.width()) * size.height() <= PageZoom::kMaxPixels);

        size = zoom.targetSize(a4, big * 2, 1.0);
        QVERIFY(qint64(size.width()) * size.height() <= PageZoom::kMaxPixels);
        QVERIFY(qint64(size.width()) * size.height() > PageZoom::kMaxPixels * 9 / 10);
        QVERIFY(qAbs(double(size.width()) / size.height() - a4.width() / a4.height()) < 0.01);
    }
};

QTEST_GUILESS_MAIN(TestPdfPageParts)
#include "tst_pdfpageparts.moc"
