// Pictures from outside read for the screen: bombs that declare huge sizes in tiny files are
// refused from their header or decoded within the memory bound, damaged files say they cannot be
// opened, phone photos stand as they were taken, and SVG pictures reach nothing outside them.
#include "foundation/pngstream.h"
#include "foundation/safesvg.h"
#include "foundation/scaledimage.h"

#include "hostilepictures.h"
#include "largepng.h"
#include "logcapture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <sys/resource.h>

namespace {

using ScaledImage::Status;

QByteArray encoded(const QImage &image, const char *format, bool progressive = false, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QImage plain(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

void putBigEndian(QByteArray &bytes, int at, quint32 value, int length)
{
    for (int i = 0; i < length; ++i)
        bytes[at + i] = char((value >> (8 * (length - 1 - i))) & 0xff);
}

void putLittleEndian(QByteArray &bytes, int at, quint32 value, int length)
{
    for (int i = 0; i < length; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// A JPEG whose frame header claims width x height: its few scans cover a sliver of that.
QByteArray jpegClaiming(bool progressive, int width, int height)
{
    QByteArray bytes = encoded(plain(QSize(16, 16)), "jpeg", progressive);
    const int sof = bytes.indexOf(progressive ? "\xff\xc2" : "\xff\xc0");
    if (sof < 0)
        return QByteArray();
    // Marker (2), length (2), precision (1), height (2), width (2).
    putBigEndian(bytes, sof + 5, quint32(height), 2);
    putBigEndian(bytes, sof + 7, quint32(width), 2);
    return bytes;
}

// A GIF whose screen and first frame claim width x height.
QByteArray gifClaiming(int width, int height)
{
    // The smallest GIF: 1 x 1, a two-colour table, one frame.
    QByteArray bytes = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    putLittleEndian(bytes, 6, quint32(width), 2);
    putLittleEndian(bytes, 8, quint32(height), 2);
    const int frame = bytes.indexOf(',');
    putLittleEndian(bytes, frame + 5, quint32(width), 2);
    putLittleEndian(bytes, frame + 7, quint32(height), 2);
    return bytes;
}

// A lossy WebP whose key frame claims width x height (14 bits each).
QByteArray webpClaiming(int width, int height)
{
    QByteArray bytes = encoded(plain(QSize(16, 16)), "webp", false, 80);
    const int start = bytes.indexOf("\x9d\x01\x2a");
    if (start < 0)
        return QByteArray();
    putLittleEndian(bytes, start + 3, quint32(width), 2);
    putLittleEndian(bytes, start + 5, quint32(height), 2);
    return bytes;
}

// An uncompressed grey TIFF whose one strip claims width x height.
QByteArray tiffClaiming(int width, int height)
{
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const QList<QPair<quint16, quint32>> tags = {{256, quint32(width)},
                                                 {257, quint32(height)},
                                                 {258, 8},
                                                 {259, 1},
                                                 {262, 1},
                                                 {273, 8 + 2 + 9 * 12 + 4},
                                                 {277, 1},
                                                 {278, quint32(height)},
                                                 {279, quint32(width) * quint32(height)}};
    QByteArray ifd(2 + tags.size() * 12 + 4, '\0');
    putLittleEndian(ifd, 0, quint32(tags.size()), 2);
    for (int i = 0; i < tags.size(); ++i) {
        const int at = 2 + i * 12;
        putLittleEndian(ifd, at, tags[i].first, 2);
        putLittleEndian(ifd, at + 2, 4, 2); // LONG
        putLittleEndian(ifd, at + 4, 1, 4);
        putLittleEndian(ifd, at + 8, tags[i].second, 4);
    }
    return bytes + ifd + QByteArray(64, '\x80');
}

QByteArray pngClaiming(int width, int height, bool interlaced)
{
    QByteArray bytes =
        LargePng::claimingSize(encoded(plain(QSize(16, 16)), "png"), quint32(width), quint32(height));
    if (interlaced) {
        bytes[28] = 1;
        bytes = LargePng::claimingSize(bytes, quint32(width), quint32(height)); // the checksum again
    }
    return bytes;
}

// An Exif block (a TIFF structure) carrying only the orientation.
QByteArray exifOrientationBlock(int orientation)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    QByteArray ifd(2 + 12 + 4, '\0');
    putBigEndian(ifd, 0, 1, 2);
    putBigEndian(ifd, 2, 0x0112, 2);
    putBigEndian(ifd, 4, 3, 2); // SHORT
    putBigEndian(ifd, 6, 1, 4);
    putBigEndian(ifd, 10, quint32(orientation), 2);
    return tiff + ifd;
}

// A PNG with an eXIf chunk after its header.
QByteArray pngWithOrientation(const QByteArray &png, int orientation)
{
    const QByteArray data = exifOrientationBlock(orientation);
    QByteArray chunk(4, '\0');
    putBigEndian(chunk, 0, quint32(data.size()), 4);
    chunk += "eXIf" + data;
    quint32 crc = 0xffffffffu;
    for (int i = 4; i < chunk.size(); ++i) {
        crc ^= quint8(chunk.at(i));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray sum(4, '\0');
    putBigEndian(sum, 0, crc ^ 0xffffffffu, 4);
    return png.left(33) + chunk + sum + png.mid(33);
}

// A WebP in the extended format with an EXIF chunk after its picture.
QByteArray webpWithOrientation(const QByteArray &webp, const QSize &size, int orientation)
{
    QByteArray vp8x("VP8X", 4);
    vp8x += QByteArray(14, '\0');
    putLittleEndian(vp8x, 4, 10, 4);
    vp8x[8] = 0x08; // an EXIF chunk follows
    putLittleEndian(vp8x, 12, quint32(size.width() - 1), 3);
    putLittleEndian(vp8x, 15, quint32(size.height() - 1), 3);
    const QByteArray data = exifOrientationBlock(orientation);
    QByteArray exif("EXIF\0\0\0\0", 8);
    putLittleEndian(exif, 4, quint32(data.size()), 4);
    exif += data;
    if (data.size() % 2)
        exif += '\0';
    const QByteArray body = "WEBP" + vp8x + webp.mid(12) + exif;
    QByteArray riff("RIFF\0\0\0\0", 8);
    putLittleEndian(riff, 4, quint32(body.size()), 4);
    return riff + body;
}

// A JPEG with an Exif block carrying only the orientation, inserted after its start marker.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + exifOrientationBlock(orientation);
    QByteArray segment("\xff\xe1\0\0", 4);
    putBigEndian(segment, 2, quint32(exif.size() + 2), 2);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// The process's peak resident memory so far, in bytes.
qint64 peakMemory()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool hasRed(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 200 && c.green() < 60 && c.blue() < 60)
                return true;
        }
    }
    return false;
}

QByteArray redPngBase64()
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    return encoded(red, "png").toBase64();
}

// The largest difference of one channel of one pixel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

QByteArray svg(const QByteArray &body)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='64' "
           "height='64'><rect width='64' height='64' fill='#2060a0'/>" +
           body + "</svg>";
}

} // namespace

class TestScaledImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
    }

    // Text the picture does not show is never inflated: a PNG of a hundred compressed text chunks
    // took gigabytes before a pixel was decoded, one of 150 ended the program. Run first, while
    // the process's peak is still low.
    void textChunks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        using HostilePictures::pngTextChunks;
        QTest::newRow("png of 100 zTXt") << pngTextChunks(100, "zTXt") << QSize(64, 64);
        QTest::newRow("png of 150 zTXt") << pngTextChunks(150, "zTXt") << QSize(64, 64);
        QTest::newRow("png of 150 iTXt") << pngTextChunks(150, "iTXt") << QSize(64, 64);
        QTest::newRow("png of 20 zTXt before its data, 130 after")
            << pngTextChunks(20, "zTXt", 130) << QSize(64, 64);
        QTest::newRow("icon holding a png of 150 zTXt")
            << HostilePictures::iconHolding(pngTextChunks(150, "zTXt")) << QSize(64, 64);
        QTest::newRow("icon holding a png of 150 iTXt")
            << HostilePictures::iconHolding(pngTextChunks(150, "iTXt")) << QSize(64, 64);
        const QByteArray embedded = "data:image/png;base64," + pngTextChunks(150, "zTXt").toBase64();
        QTest::newRow("svg embedding a png of 150 zTXt")
            << HostilePictures::svgDocument("<image xlink:href='" + embedded + "' width='64' height='64'/>")
            << QSize(64, 64);
    }
    void textChunks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("avatar.png"));
        QVERIFY(write(path, bytes));
        const qint64 before = peakMemory();
        const ScaledImage::Result result = ScaledImage::read(path, QSize(1920, 1080));
        QCOMPARE(int(result.status), int(Status::Ok));
        QCOMPARE(result.image.size(), size);
        if (!bytes.contains("<svg"))
            QVERIFY(ScaledImage::decodeBytes(path, QSize(1920, 1080)) < 1024 * 1024);
        // A 1 MB file of a 64 x 64 picture: a few MB at most, not the gigabytes of its text.
        QVERIFY2(peakMemory() - before < 200 * 1024 * 1024,
                 qPrintable(QStringLiteral("peak grew by %1 MB").arg((peakMemory() - before) >> 20)));
    }

    // A chunk cut short claims what it likes in four bytes: one claiming 1.8 GB of text after a
    // damaged checksum had the decoder set that aside before it found the file's end. Picture
    // data goes on to the decoder, which streams it; any other cut chunk never reaches it.
    void cutChunks_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("afterData");
        QTest::addColumn<bool>("given");
        for (const char *type : {"tEXt", "zTXt", "iTXt", "eXIf", "sPLT", "pCAL", "sCAL", "iCCP", "abCd"}) {
            QTest::newRow(QByteArray(type) + " before the data") << QByteArray(type) << false << false;
            QTest::newRow(QByteArray(type) + " after the data") << QByteArray(type) << true << false;
        }
        QTest::newRow("IDAT") << QByteArray("IDAT") << true << true;
    }
    void cutChunks()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, afterData);
        QFETCH(bool, given);
        const QByteArray png = encoded(plain(QSize(64, 64)), "png");
        QVERIFY(png.endsWith(HostilePictures::pngChunk("IEND", QByteArray())));
        // Signature and header, or everything but the end.
        const QByteArray whole = afterData ? png.left(png.size() - 12) : png.left(33);
        QByteArray cut(4, '\0');
        putBigEndian(cut, 0, 0x6e670025u, 4);
        cut += type + QByteArray(100, 'x');
        const QByteArray bytes = whole + cut;

        QBuffer file;
        file.setData(bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        PngStream stream(&file);
        QVERIFY(stream.scan());
        QCOMPARE(stream.readAll(), given ? bytes : whole);
        QCOMPARE(stream.droppedChunks(), given ? 0 : 1);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.png"));
        QVERIFY(write(path, bytes));
        QVERIFY(ScaledImage::decodeBytes(path, QSize(1920, 1080)) < 1024 * 1024);
        // Nothing to show without the data, nor when the data ends without the file's end.
        const ScaledImage::Result result = ScaledImage::read(path, QSize(1920, 1080));
        QCOMPARE(int(result.status), int(Status::Unreadable));
    }

    // A chunk the decoder reads whole is counted in what the decode takes.
    void wholeChunksCounted()
    {
        const QByteArray png = encoded(plain(QSize(64, 64)), "png");
        const QByteArray withExif =
            png.left(33) + HostilePictures::pngChunk("eXIf", QByteArray(2'000'000, '\0')) + png.mid(33);
        QTemporaryDir dir;
        const QString plainPath = dir.filePath(QStringLiteral("plain.png"));
        const QString exifPath = dir.filePath(QStringLiteral("exif.png"));
        QVERIFY(write(plainPath, png));
        QVERIFY(write(exifPath, withExif));
        const qint64 base = ScaledImage::decodeBytes(plainPath, QSize(64, 64));
        QVERIFY(base > 0);
        QVERIFY(ScaledImage::decodeBytes(exifPath, QSize(64, 64)) >= base + 2'000'000);
        QCOMPARE(int(ScaledImage::read(exifPath, QSize(64, 64)).status), int(Status::Ok));
    }

    void bombs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");

        const int tooLarge = int(Status::TooLarge);
        const int unreadable = int(Status::Unreadable);
        // All its coefficients are kept whatever the scale: 20000 x 20000 would take over 1 GB.
        QTest::newRow("progressive jpeg 20000x20000") << jpegClaiming(true, 20000, 20000) << tooLarge;
        QTest::newRow("progressive jpeg 60000x60000") << jpegClaiming(true, 60000, 60000) << tooLarge;
        // A single scan is decoded a band at a time at an eighth of its size.
        QTest::newRow("baseline jpeg 20000x20000") << jpegClaiming(false, 20000, 20000) << int(Status::Ok);
        QTest::newRow("png 100000x100000") << pngClaiming(100000, 100000, false) << tooLarge;
        // Read a row at a time: the rows it claims are not there.
        QTest::newRow("png 20000x20000") << pngClaiming(20000, 20000, false) << unreadable;
        // Interlaced: only a whole decode would do.
        QTest::newRow("interlaced png 20000x20000") << pngClaiming(20000, 20000, true) << tooLarge;
        QTest::newRow("gif 20000x20000") << gifClaiming(20000, 20000) << tooLarge;
        QTest::newRow("webp 16000x16000") << webpClaiming(16000, 16000) << tooLarge;
        QTest::newRow("tiff 15000x15000") << tiffClaiming(15000, 15000) << tooLarge;
        QTest::newRow("small progressive jpeg")
            << encoded(plain(QSize(300, 200)), "jpeg", true) << int(Status::Ok);
        QTest::newRow("small webp") << encoded(plain(QSize(300, 200)), "webp") << int(Status::Ok);
        QTest::newRow("small tiff") << encoded(plain(QSize(300, 200)), "tiff") << int(Status::Ok);
        QTest::newRow("small gif") << gifClaiming(1, 1) << int(Status::Ok);
        // What it costs is not what its header says.
        using namespace HostilePictures;
        QTest::newRow("gif of one pixel on a 9000x9000 screen") << gifScreen(9000, 9000) << tooLarge;
        QTest::newRow("gif of one pixel on a 16383x16383 screen") << gifScreen(16383, 16383) << tooLarge;
        QTest::newRow("gif of one pixel on a 300x200 screen") << gifScreen(300, 200) << int(Status::Ok);
        QTest::newRow("jpeg of 2000 scans") << jpegScans(2000) << tooLarge;
        QTest::newRow("jpeg of 20 scans") << jpegScans(20) << int(Status::Ok);
        QTest::newRow("interlaced 16-bit png 5000x5000") << deepPng(5000, 5000, true) << tooLarge;
        QTest::newRow("16-bit tiff 5000x5000") << tiff(5000, 5000, 16) << tooLarge;
        // Eight bits a sample fits the bound: decoded, and found short of data.
        QTest::newRow("8-bit tiff 5000x5000") << tiff(5000, 5000, 8) << unreadable;
        // Sizes whose products overflow are past every bound, not below it.
        QTest::newRow("icon of a png 2147483647 square")
            << iconClaiming(2147483647u, 2147483647u) << tooLarge;
        QTest::newRow("icon of a png 4294967295 square")
            << iconClaiming(4294967295u, 4294967295u) << tooLarge;
        QTest::newRow("icon of a png 70000 square") << iconClaiming(70000, 70000) << tooLarge;
        // Each within the bound of one embedded picture, too many together.
        QTest::newRow("svg of two 3000x3000 pictures") << svgEmbedded(2, 3000) << tooLarge;
        QTest::newRow("svg of one 3000x3000 picture") << svgEmbedded(1, 3000) << int(Status::Ok);
        QTest::newRow("svg of 1000 uses of 1000 shapes") << svgFanOut(1000, 1000) << tooLarge;
        QTest::newRow("svg of 10 uses of 1000 shapes") << svgFanOut(1000, 10) << int(Status::Ok);
        QTest::newRow("svg dashed far below a pixel") << svgDashed(0.5, 1) << tooLarge;
        QTest::newRow("svg dashed at 1000 units") << svgDashed(1000, 1) << int(Status::Ok);
        // Its cost is counted before it is drawn, which would have taken a minute or more.
        QTest::newRow("svg of one path of 20000 segments") << svgLongPath(20000) << tooLarge;
        QTest::newRow("svg of one path of 2000 segments") << svgLongPath(2000) << tooLarge;
        QTest::newRow("svg of one path of 40 segments") << svgLongPath(40) << int(Status::Ok);
        QTest::newRow("svg of one path of 20 segments") << svgLongPath(20) << int(Status::Ok);
        QTest::newRow("svg of 2000 paths of 20 segments") << svgManyPaths(2000, 20) << int(Status::Ok);
    }
    void bombs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        // Named as a phone names a photo: the content decides.
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(write(path, bytes));
        const ScaledImage::Result result = ScaledImage::read(path, QSize(1920, 1080));
        QCOMPARE(int(result.status), status);
        if (result.status == Status::Ok && !bytes.contains("<svg")) {
            QVERIFY(ScaledImage::decodeBytes(path, QSize(1920, 1080)) <= ScaledImage::kMaxDecodeBytes);
            QVERIFY(result.image.width() <= 1920 && result.image.height() <= 1080);
        }
        QCOMPARE(ScaledImage::messageFor(result.status).isEmpty(), result.status == Status::Ok);
        if (result.status == Status::TooLarge)
            QCOMPARE(ScaledImage::messageFor(result.status), QStringLiteral("图片太大，无法显示"));
    }

    void damagedPng_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("damage");
        for (const QSize &size : {QSize(300, 200), QSize(6000, 6000)}) {
            const QByteArray name =
                QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow("cut " + name) << size << QStringLiteral("cut");
            QTest::newRow("bits flipped " + name) << size << QStringLiteral("flipped");
            QTest::newRow("no data " + name) << size << QStringLiteral("no data");
        }
    }
    void damagedPng()
    {
        QFETCH(QSize, size);
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.png"));
        QVERIFY(LargePng::write(path, size.width(), size.height()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const int idat = bytes.indexOf("IDAT");
        QVERIFY(idat > 0);
        if (damage == QLatin1String("cut")) {
            bytes.truncate(idat + (bytes.size() - idat) / 2);
        } else if (damage == QLatin1String("flipped")) {
            for (int i = idat + 40; i < bytes.size() - 20; i += 97)
                bytes[i] = char(bytes[i] ^ 0x5a);
        } else {
            // The header and the end, nothing between.
            bytes = bytes.left(idat - 4) + bytes.right(12);
        }
        QVERIFY(write(path, bytes));
        const ScaledImage::Result result = ScaledImage::read(path, QSize(1024, 768));
        QCOMPARE(int(result.status), int(Status::Unreadable));
        QCOMPARE(ScaledImage::messageFor(result.status), QStringLiteral("文件无法打开"));
    }

    void exifOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QPointF>("red"); // where the picture's top-left quarter lands, as fractions
        QTest::addColumn<QString>("format");

        QTest::newRow("1") << 1 << QSize(400, 200) << QSize() << QSize(400, 200) << QPointF(0.25, 0.25)
                           << QStringLiteral("jpeg");
        QTest::newRow("3") << 3 << QSize(400, 200) << QSize() << QSize(400, 200) << QPointF(0.75, 0.75)
                           << QStringLiteral("jpeg");
        QTest::newRow("6") << 6 << QSize(400, 200) << QSize() << QSize(200, 400) << QPointF(0.75, 0.25)
                           << QStringLiteral("jpeg");
        QTest::newRow("8") << 8 << QSize(400, 200) << QSize() << QSize(200, 400) << QPointF(0.25, 0.75)
                           << QStringLiteral("jpeg");
        // Shrunk by the decoder on the way: the fit is of the picture as it stands.
        QTest::newRow("6 shrunk") << 6 << QSize(4000, 2000) << QSize(500, 500) << QSize(250, 500)
                                  << QPointF(0.75, 0.25) << QStringLiteral("jpeg");
        QTest::newRow("8 shrunk") << 8 << QSize(4000, 2000) << QSize(500, 500) << QSize(250, 500)
                                  << QPointF(0.25, 0.75) << QStringLiteral("jpeg");
        // Qt's readers of PNG and WebP do not turn them: the orientation is read here.
        for (const char *format : {"png", "webp"}) {
            const QString f = QString::fromLatin1(format);
            QTest::newRow(QByteArray(format) + " 3")
                << 3 << QSize(400, 200) << QSize() << QSize(400, 200) << QPointF(0.75, 0.75) << f;
            QTest::newRow(QByteArray(format) + " 6")
                << 6 << QSize(400, 200) << QSize() << QSize(200, 400) << QPointF(0.75, 0.25) << f;
            QTest::newRow(QByteArray(format) + " 8 shrunk")
                << 8 << QSize(4000, 2000) << QSize(500, 500) << QSize(250, 500) << QPointF(0.25, 0.75) << f;
        }
    }
    void exifOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        QFETCH(QSize, expected);
        QFETCH(QPointF, red);
        QFETCH(QString, format);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter(&image).fillRect(0, 0, picture.width() / 2, picture.height() / 2, Qt::red);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("IMG_0001.") + format);
        QByteArray bytes;
        if (format == QLatin1String("png"))
            bytes = pngWithOrientation(encoded(image, "png"), orientation);
        else if (format == QLatin1String("webp"))
            bytes = webpWithOrientation(encoded(image, "webp", false, 90), picture, orientation);
        else
            bytes = withOrientation(encoded(image, "jpeg"), orientation);
        QVERIFY(write(path, bytes));
        const ScaledImage::Result result = ScaledImage::read(path, shown);
        QCOMPARE(int(result.status), int(Status::Ok));
        QCOMPARE(result.image.size(), expected);
        QCOMPARE(result.sourceSize, orientation >= 5 ? picture.transposed() : picture);
        const QColor c =
            result.image.pixelColor(int(red.x() * expected.width()), int(red.y() * expected.height()));
        QVERIFY2(c.red() > 200 && c.blue() < 60, qPrintable(c.name()));
    }

    // A closed viewer's decode stops: queued ones never start, a running one stops at its next row.
    void cancelledDecodeStops()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.png"));
        QVERIFY(LargePng::write(path, 6000, 6000));
        LogCapture log;
        QList<ScaledImage::CancelFlag> flags;
        int delivered = 0;
        QObject receiver;
        for (int i = 0; i < 4; ++i)
            flags.append(ScaledImage::readLater(path, QSize(800, 600), &receiver,
                                                [&delivered](const ScaledImage::Result &) { ++delivered; }));
        for (const ScaledImage::CancelFlag &flag : flags)
            flag->store(true);
        QVERIFY(ScaledImage::waitForIdle(60000));
        QCoreApplication::processEvents();
        QCOMPARE(log.count(QStringLiteral("picture decode cancelled:")), 4);
        QCOMPARE(delivered, 0);

        // The receiver's end cancels as well.
        auto *owner = new QObject;
        ScaledImage::readLater(path, QSize(800, 600), owner,
                               [&delivered](const ScaledImage::Result &) { ++delivered; });
        delete owner;
        QVERIFY(ScaledImage::waitForIdle(60000));
        QCoreApplication::processEvents();
        QCOMPARE(log.count(QStringLiteral("picture decode cancelled:")), 5);
        QCOMPARE(delivered, 0);
    }

    // A picture is drawn shape by shape through a device that can stop between them; what it
    // shows is what the renderer draws on the picture itself.
    void svgDrawnAsTheRendererDraws_data()
    {
        QTest::addColumn<QByteArray>("document");
        const QByteArray data = "data:image/png;base64," + redPngBase64();
        QTest::newRow("shapes") << svg("<circle cx='20' cy='20' r='12' fill='yellow' stroke='black'/>"
                                       "<ellipse cx='40' cy='44' rx='20' ry='9' fill='none' stroke='red'/>"
                                       "<line x1='0' y1='64' x2='64' y2='0' stroke='white' stroke-width='3'/>"
                                       "<rect x='5' y='40' width='20' height='15' rx='4' fill='green'/>");
        QTest::newRow("polygon and polyline")
            << svg("<polygon points='5,5 60,10 30,60 40,20' fill='orange' fill-rule='evenodd'/>"
                   "<polyline points='0,30 20,10 40,50 64,20' fill='blue' stroke='white' stroke-width='2'/>");
        QTest::newRow("gradients and opacity")
            << svg("<defs><linearGradient id='l'><stop offset='0' stop-color='red'/><stop offset='1' "
                   "stop-color='blue'/></linearGradient><radialGradient id='r'><stop offset='0' "
                   "stop-color='white'/><stop offset='1' stop-color='black' stop-opacity='0'/>"
                   "</radialGradient></defs><rect width='64' height='30' fill='url(#l)'/>"
                   "<g opacity='0.5'><circle cx='32' cy='40' r='20' fill='url(#r)'/></g>");
        QTest::newRow("transforms and dashes")
            << svg("<g transform='rotate(30 32 32) scale(1.2)'><rect x='10' y='10' width='30' height='20' "
                   "fill='purple' stroke='yellow' stroke-dasharray='4 2' stroke-width='2'/></g>"
                   "<path d='M5 60 C 20 0, 40 0, 60 60' fill='none' stroke='cyan' stroke-width='4' "
                   "stroke-linecap='round'/>");
        QTest::newRow("text") << svg("<text x='4' y='30' font-size='14' fill='white'>Abc 12</text>"
                                     "<text x='4' y='56' font-size='20' font-weight='bold' fill='red' "
                                     "transform='rotate(-10 30 50)'>Wq</text>");
        QTest::newRow("data picture")
            << svg("<image xlink:href='" + data + "' x='8' y='8' width='30' height='40' opacity='0.8'/>");
    }
    void svgDrawnAsTheRendererDraws()
    {
        QFETCH(QByteArray, document);
        QString why;
        const QByteArray clean = SafeSvg::clean(document, &why);
        QVERIFY2(!clean.isEmpty(), qPrintable(why));
        const QSize size(150, 150);
        const QImage drawn = SafeSvg::render(clean, [&size](const QSize &) { return size; });
        QCOMPARE(drawn.size(), size);
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QSvgRenderer renderer(clean);
            QPainter painter(&expected);
            renderer.render(&painter);
        }
        // Shapes go as paths, where the renderer has its own ways for some: edges may differ by
        // a shade.
        QVERIFY2(largestDifference(drawn, expected) <= 8,
                 qPrintable(QString::number(largestDifference(drawn, expected))));
    }

    // Once the drawing is no longer wanted (the program quits, the picture is closed, its time is
    // up) no further shape is drawn: the renderer returns without the rest, and no picture is had.
    void svgDrawingStops_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("before the first shape") << 1;
        QTest::newRow("after ten shapes") << 11;
        QTest::newRow("never") << 0;
    }
    void svgDrawingStops()
    {
        QFETCH(int, stopAt);
        const QByteArray clean = SafeSvg::clean(HostilePictures::svgManyPaths(400, 20));
        QVERIFY(!clean.isEmpty());
        int asked = 0;
        QString why;
        const QImage image = SafeSvg::render(
            clean, [](const QSize &own) { return own; }, nullptr, &why,
            [&asked, stopAt] { return ++asked >= stopAt && stopAt > 0; });
        if (stopAt == 0) {
            QVERIFY(!image.isNull());
            // Asked before each shape: the fill and the stroke of every path.
            QVERIFY2(asked >= 400, qPrintable(QString::number(asked)));
        } else {
            QVERIFY(image.isNull());
            QCOMPARE(why, QStringLiteral("drawing stopped"));
            QCOMPARE(asked, stopAt);
        }
    }

    // Drawn or refused, never a crash, and nothing outside the document shown.
    void svgPictures_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("red");

        const int ok = int(Status::Ok);
        const int unreadable = int(Status::Unreadable);
        const QByteArray data = "data:image/png;base64," + redPngBase64();
        QTest::newRow("refers to itself") << svg("<image xlink:href='self.svg' width='64' height='64'/>")
                                          << QStringLiteral("self.svg") << ok << false;
        QTest::newRow("named png, refers to itself")
            << svg("<image xlink:href='flower.png' width='64' height='64'/>") << QStringLiteral("flower.png")
            << ok << false;
        QTest::newRow("refers to the other, which refers back")
            << svg("<image xlink:href='other.svg' width='64' height='64'/>") << QStringLiteral("one.svg")
            << ok << false;
        QTest::newRow("outside file") << svg("<image xlink:href='OUTSIDE' width='64' height='64'/>")
                                      << QStringLiteral("a.svg") << ok << false;
        QTest::newRow("outside file, plain href") << svg("<image href='OUTSIDE' width='64' height='64'/>")
                                                  << QStringLiteral("a.svg") << ok << false;
        QTest::newRow("outside file url")
            << svg("<image xlink:href='file://OUTSIDE' width='64' height='64'/>") << QStringLiteral("a.svg")
            << ok << false;
        QTest::newRow("http")
            << svg("<image xlink:href='http://127.0.0.1:9/red.png' width='64' height='64'/>")
            << QStringLiteral("a.svg") << ok << false;
        QTest::newRow("data picture") << svg("<image xlink:href='" + data + "' width='64' height='64'/>")
                                      << QStringLiteral("a.svg") << ok << true;
        // An SVG inside data: could name the outside file in turn.
        const QByteArray inner = svg("<image xlink:href='OUTSIDE' width='64' height='64'/>");
        QTest::newRow("data svg") << svg("<image xlink:href='data:image/png;base64," + inner.toBase64() +
                                         "' width='64' height='64'/>")
                                  << QStringLiteral("a.svg") << ok << false;
        QTest::newRow("use of its own group")
            << svg("<g id='g'><rect width='9' height='9' fill='red'/><use xlink:href='#g'/></g>")
            << QStringLiteral("a.svg") << ok << true;
        QTest::newRow("uses of each other")
            << svg("<use id='a' xlink:href='#b'/><use id='b' xlink:href='#a'/>") << QStringLiteral("a.svg")
            << ok << false;
        QTest::newRow("gradients of each other")
            << svg("<defs><linearGradient id='a' xlink:href='#b'/><linearGradient id='b' xlink:href='#a'/>"
                   "</defs><rect width='9' height='9' fill='url(#a)'/>")
            << QStringLiteral("a.svg") << ok << false;
        QTest::newRow("use of a shape") << svg("<defs><rect id='r' width='9' height='9' fill='red'/></defs>"
                                               "<use xlink:href='#r' x='20'/>")
                                        << QStringLiteral("a.svg") << ok << true;
        QByteArray fan = "<defs><rect id='l0' width='1' height='1' fill='red'/>";
        for (int i = 1; i < 40; ++i)
            fan += QStringLiteral("<g id='l%1'><use xlink:href='#l%2'/><use xlink:href='#l%2'/></g>")
                       .arg(i)
                       .arg(i - 1)
                       .toLatin1();
        fan += "</defs><use xlink:href='#l39'/>";
        QTest::newRow("uses doubling forty times") << svg(fan) << QStringLiteral("a.svg") << ok << false;
        QTest::newRow("nested 100000 deep")
            << svg(QByteArray("<g>").repeated(100000) + QByteArray("</g>").repeated(100000))
            << QStringLiteral("a.svg") << unreadable << false;
        QTest::newRow("not well-formed") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><g></svg>")
                                         << QStringLiteral("a.svg") << unreadable << false;
        QTest::newRow("external entity")
            << QByteArray("<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file://OUTSIDE'>]>") +
                   svg("&x;")
            << QStringLiteral("a.svg") << ok << false;
    }
    void svgPictures()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, fileName);
        QFETCH(int, status);
        QFETCH(bool, red);
        QTemporaryDir outsideDir;
        const QString outside = outsideDir.filePath(QStringLiteral("secret.png"));
        QImage secret(64, 64, QImage::Format_RGB32);
        secret.fill(Qt::red);
        QVERIFY(secret.save(outside));
        document.replace("OUTSIDE", outside.toUtf8());

        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(write(path, document));
        QVERIFY(write(dir.filePath(QStringLiteral("other.svg")),
                      svg("<image xlink:href='" + path.toUtf8() + "' width='64' height='64'/>")));
        // The reader runs where the picture is: relative names would be found from here.
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const ScaledImage::Result result = ScaledImage::read(path, QSize(128, 128));
        QDir::setCurrent(before);
        QCOMPARE(int(result.status), status);
        if (result.status == Status::Ok) {
            QCOMPARE(result.image.size(), QSize(64, 64));
            QCOMPARE(hasRed(result.image), red);
        }
    }
};

QTEST_MAIN(TestScaledImage)
#include "tst_scaledimage.moc"
