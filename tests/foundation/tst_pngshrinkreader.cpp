// A PNG shrunk row by row while it is decoded: each pixel the mean of the block it covers, every
// kind of PNG read as colour with its transparency, and nothing for an interlaced, damaged or
// stopped picture.
#include "foundation/pngshrinkreader.h"

#include "largepng.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

namespace {

QByteArray encodedPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

QImage shrunk(
    QByteArray bytes, const QSize &target, const std::function<bool()> &stopped = [] { return false; })
{
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return PngShrinkReader::read(device, target, stopped);
}

// Every pixel different: its channels told by its place.
QImage gradient(const QSize &size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 30, y * 30, 255 - x * 20, 255 - y * 10));
    }
    return image.convertToFormat(format);
}

} // namespace

class TestPngShrinkReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A 2 x 2 block of source pixels per target pixel: each is their mean (within rounding), for
    // every kind of PNG Qt writes (colour, colour with transparency, grey).
    void blockMeans_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("rgb") << int(QImage::Format_RGB32);
        QTest::newRow("rgba") << int(QImage::Format_ARGB32);
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
    }
    void blockMeans()
    {
        QFETCH(int, format);
        const QImage source = gradient(QSize(8, 8), QImage::Format(format));
        // What the PNG holds, as the decoder gives it back.
        const QImage stored =
            QImage::fromData(encodedPng(source), "png").convertToFormat(QImage::Format_ARGB32);
        const QImage image = shrunk(encodedPng(source), QSize(4, 4));
        QCOMPARE(image.size(), QSize(4, 4));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                int sums[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const QColor c = stored.pixelColor(2 * x + dx, 2 * y + dy);
                        sums[0] += c.red();
                        sums[1] += c.green();
                        sums[2] += c.blue();
                        sums[3] += c.alpha();
                    }
                }
                const QColor got = plain.pixelColor(x, y);
                const int channels[4] = {got.red(), got.green(), got.blue(), got.alpha()};
                for (int c = 0; c < 4; ++c) {
                    // The mean, rounded; premultiplying and back costs a step of a translucent pixel.
                    const int tolerance = format == QImage::Format_ARGB32 ? 3 : 1;
                    QVERIFY2(qAbs(channels[c] - sums[c] / 4.0) <= tolerance,
                             qPrintable(QStringLiteral("pixel %1,%2 channel %3: %4, mean %5")
                                            .arg(x)
                                            .arg(y)
                                            .arg(c)
                                            .arg(channels[c])
                                            .arg(sums[c] / 4.0)));
                }
            }
        }
    }

    // A picture far larger than its target keeps what it shows: its left half red, its right
    // blue, whatever the sampling leaves out.
    void halvesStayApart()
    {
        QImage source(1000, 40, QImage::Format_RGB32);
        source.fill(Qt::red);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 500; x < 1000; ++x)
                source.setPixel(x, y, qRgb(0, 0, 255));
        }
        const QImage image = shrunk(encodedPng(source), QSize(2, 1));
        QCOMPARE(image.size(), QSize(2, 1));
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(1, 0), qRgb(0, 0, 255));
    }

    // What cannot be shrunk row by row, or should not be read on, gives no picture.
    void noPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("stop");
        const QByteArray png = encodedPng(gradient(QSize(64, 64), QImage::Format_RGB32));
        QByteArray interlaced = png;
        interlaced[28] = 1; // the header's interlace method, its checksum made right below
        interlaced = LargePng::claimingSize(interlaced, 64, 64);
        QTest::newRow("interlaced") << interlaced << false;
        QTest::newRow("cut short") << png.left(png.size() / 2) << false;
        QTest::newRow("no png") << QByteArray("GIF89a not a png at all") << false;
        QTest::newRow("stopped") << png << true;
    }
    void noPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, stop);
        QVERIFY(shrunk(bytes, QSize(8, 8), [stop] { return stop; }).isNull());
    }
};

QTEST_MAIN(TestPngShrinkReader)
#include "tst_pngshrinkreader.moc"
