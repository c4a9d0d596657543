#include "foundation/scaledimage.h"

#include "foundation/safesvg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
#include <QTransform>
#include <QVector>
#include <QWidget>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <png.h>

namespace ScaledImage {

namespace {

// The size that `source` is decoded at to be shown in `shown`: fitted, never enlarged, and no
// larger than kMaxResultPixels.
QSize targetSize(const QSize &source, const QSize &shown)
{
    QSize target = source;
    if (shown.isValid() && !shown.isEmpty() &&
        (source.width() > shown.width() || source.height() > shown.height()))
        target = source.scaled(shown, Qt::KeepAspectRatio);
    const qint64 pixels = qint64(target.width()) * target.height();
    if (pixels > kMaxResultPixels) {
        const double shrink = std::sqrt(double(kMaxResultPixels) / double(pixels));
        target = QSize(int(target.width() * shrink), int(target.height() * shrink));
    }
    return target.expandedTo(QSize(1, 1));
}

struct PngReader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE *file = nullptr;
    ~PngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

void pngError(png_structp png, png_const_charp message)
{
    qWarning().noquote() << "png:" << message;
    longjmp(png_jmpbuf(png), 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Decodes a PNG a row at a time into a picture of `target`, each target pixel the mean of source
// pixels it covers; the memory taken is one source row and one row of sums. A null image
// when the file is damaged or interlaced (interlaced rows come in passes over the whole picture),
// or when `cancelled` turns true.
QImage readPngShrunk(const QString &path, const QSize &target, const std::atomic<bool> *cancelled)
{
    PngReader reader;
    reader.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!reader.file)
        return QImage();
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!reader.png)
        return QImage();
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return QImage();

    // Declared before setjmp: what a longjmp must still find as it was.
    QImage image;
    QVector<quint32> sums;
    QVector<quint32> counts;
    QVector<png_byte> row;
    QVector<int> column;
    if (setjmp(png_jmpbuf(reader.png)))
        return QImage();

    png_init_io(reader.png, reader.file);
    png_read_info(reader.png, reader.info);
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    const png_byte colorType = png_get_color_type(reader.png, reader.info);
    if (png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE)
        return QImage();
    // Every kind of PNG as 8-bit RGB, or RGBA where it has transparency.
    png_set_expand(reader.png);
    png_set_strip_16(reader.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(reader.png);
    png_read_update_info(reader.png, reader.info);
    const int channels = png_get_channels(reader.png, reader.info);
    if ((channels != 3 && channels != 4) ||
        png_get_rowbytes(reader.png, reader.info) != png_size_t(width) * channels)
        return QImage();

    const int tw = target.width();
    const int th = target.height();
    image = QImage(tw, th, QImage::Format_RGBA8888);
    if (image.isNull())
        return QImage();
    row.resize(int(width) * channels);
    // Each target pixel averages at most kSamples x kSamples source pixels spread evenly over the
    // ones it covers (all of them when they are fewer): every row must still be inflated, but the
    // sums stay cheap however large the shrink. -1: a column left out.
    constexpr int kSamples = 4;
    const auto sampled = [](qint64 source, qint64 sourceLength, qint64 targetLength) {
        const qint64 target = source * targetLength / sourceLength;
        const qint64 first = (target * sourceLength + targetLength - 1) / targetLength;
        const qint64 next = ((target + 1) * sourceLength + targetLength - 1) / targetLength;
        const qint64 step = qMax<qint64>(1, (next - first) / kSamples);
        return (source - first) % step == 0;
    };
    column.resize(int(width));
    for (png_uint_32 x = 0; x < width; ++x)
        column[int(x)] = sampled(x, width, tw) ? int(qint64(x) * tw / width) : -1;
    sums.fill(0, tw * 4);
    counts.fill(0, tw);
    int currentRow = 0;
    const auto flush = [&](int targetRow) {
        uchar *out = image.scanLine(targetRow);
        for (int x = 0; x < tw; ++x) {
            const quint32 n = qMax<quint32>(1, counts[x]);
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = uchar((sums[x * 4 + c] + n / 2) / n);
        }
        sums.fill(0);
        counts.fill(0);
    };
    for (png_uint_32 y = 0; y < height; ++y) {
        if (cancelled && cancelled->load())
            return QImage();
        png_read_row(reader.png, row.data(), nullptr);
        const int ty = int(qint64(y) * th / height);
        if (ty != currentRow) {
            flush(currentRow);
            currentRow = ty;
        }
        if (!sampled(y, height, th))
            continue;
        const png_byte *in = row.constData();
        quint32 *sum = sums.data();
        quint32 *count = counts.data();
        const int *to = column.constData();
        for (png_uint_32 x = 0; x < width; ++x, in += channels) {
            if (to[x] < 0)
                continue;
            quint32 *s = sum + to[x] * 4;
            s[0] += in[0];
            s[1] += in[1];
            s[2] += in[2];
            s[3] += channels == 4 ? in[3] : 255;
            ++count[to[x]];
        }
    }
    flush(currentRow);
    png_read_end(reader.png, nullptr);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A file that stops giving bytes once its decode is cancelled: the decoder then meets an error
// or the end and returns at its next read instead of finishing the picture.
class CancellableFile : public QFile
{
public:
    CancellableFile(const QString &path, const std::atomic<bool> *cancelled)
        : QFile(path), mCancelled(cancelled)
    {
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (mCancelled && mCancelled->load())
            return -1;
        return QFile::readData(data, maxSize);
    }

private:
    const std::atomic<bool> *mCancelled;
};

quint32 bigEndian(const QByteArray &bytes, int at, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

qint64 pixelsOf(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

// What libjpeg keeps while decoding a JPEG of `source` into `target`. A progressive JPEG (or
// one whose first scan holds only some of its components) is read whole into a buffer of DCT
// coefficients, two bytes each, before a row comes out: that buffer does not shrink with the
// output. A single-scan JPEG is decoded a band at a time. On top of either: the picture at the
// decoder's scale (a power of two up to 1/8) and the final one.
qint64 jpegBytes(QIODevice &file, const QSize &source, const QSize &target)
{
    struct Component
    {
        int h = 1, v = 1;
    };
    QVector<Component> components;
    bool progressive = true; // until the header says otherwise
    bool wholeScanKnown = false;
    int firstScanComponents = 0;
    qint64 pos = 2;
    for (int segment = 0; segment < 4096; ++segment) {
        if (!file.seek(pos))
            break;
        QByteArray mark = file.read(2);
        if (mark.size() < 2 || quint8(mark[0]) != 0xFF)
            break;
        // Fill bytes before a marker.
        while (quint8(mark[1]) == 0xFF) {
            const QByteArray next = file.read(1);
            if (next.isEmpty())
                break;
            mark[1] = next[0];
            ++pos;
        }
        const quint8 marker = quint8(mark[1]);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        const QByteArray lengthBytes = file.read(2);
        if (lengthBytes.size() < 2)
            break;
        const int length = int(bigEndian(lengthBytes, 0, 2));
        if (length < 2)
            break;
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            const QByteArray body = file.read(length - 2);
            if (body.size() < 6)
                break;
            const int count = quint8(body[5]);
            if (count < 1 || body.size() < 6 + 3 * count)
                break;
            components.clear();
            for (int i = 0; i < count; ++i) {
                const quint8 factors = quint8(body[6 + 3 * i + 1]);
                components.append({qBound(1, factors >> 4, 4), qBound(1, factors & 0x0F, 4)});
            }
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        } else if (marker == 0xDA) {
            const QByteArray body = file.read(1);
            if (!body.isEmpty())
                firstScanComponents = quint8(body[0]);
            wholeScanKnown = !components.isEmpty() && firstScanComponents == components.size();
            break;
        }
        pos += 2 + length;
    }
    if (components.isEmpty())
        components = {{2, 2}, {1, 1}, {1, 1}, {1, 1}}; // nothing known: the most a decoder may take
    int maxH = 1, maxV = 1;
    for (const Component &c : components) {
        maxH = qMax(maxH, c.h);
        maxV = qMax(maxV, c.v);
    }
    qint64 bytes = 0;
    const qint64 w = source.width();
    const qint64 h = source.height();
    if (progressive || !wholeScanKnown) {
        for (const Component &c : components) {
            const qint64 blocksWide = (w * c.h + maxH * 8 - 1) / (maxH * 8);
            const qint64 blocksHigh = (h * c.v + maxV * 8 - 1) / (maxV * 8);
            const qint64 roundedWide = (blocksWide + c.h - 1) / c.h * c.h;
            const qint64 roundedHigh = (blocksHigh + c.v - 1) / c.v * c.v;
            bytes += roundedWide * roundedHigh * 64 * 2;
        }
    } else {
        // A band of sample rows and a row of coefficient blocks per component.
        bytes += w * maxV * 16 * components.size() * 2;
    }
    const qint64 ratio = qMin(w / qMax(1, target.width()), h / qMax(1, target.height()));
    const qint64 scale = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    bytes += ((w + scale - 1) / scale) * ((h + scale - 1) / scale) * 4;
    if (target != source)
        bytes += pixelsOf(target) * 4;
    return bytes;
}

// The largest picture a PNG inside an icon file declares (the icon's directory says at most 256
// pixels, the PNG may say anything); 0 when it holds none.
qint64 iconPngPixels(QIODevice &file)
{
    if (!file.seek(0))
        return 0;
    const QByteArray head = file.read(6);
    if (head.size() < 6)
        return 0;
    const int count = quint8(head[4]) | (quint8(head[5]) << 8);
    qint64 largest = 0;
    for (int i = 0; i < count && i < 256; ++i) {
        if (!file.seek(6 + 16 * i))
            break;
        const QByteArray entry = file.read(16);
        if (entry.size() < 16)
            break;
        const qint64 offset = quint8(entry[12]) | (quint8(entry[13]) << 8) | (quint8(entry[14]) << 16) |
                              (qint64(quint8(entry[15])) << 24);
        if (!file.seek(offset))
            continue;
        const QByteArray png = file.read(24);
        if (png.size() == 24 && png.startsWith("\x89PNG"))
            largest = qMax(largest, qint64(bigEndian(png, 16, 4)) * bigEndian(png, 20, 4));
    }
    return largest;
}

// What decoding the file at `target` takes, for a format whose header the reader has read.
// `interlaced`: a PNG that cannot be read a row at a time.
qint64 estimateBytes(QIODevice &file, const QByteArray &format, const QSize &source, const QSize &target,
                     bool *interlaced)
{
    *interlaced = false;
    const qint64 whole = pixelsOf(source) * 4;
    const qint64 result = target != source ? pixelsOf(target) * 4 : 0;
    if (format == "jpeg")
        return jpegBytes(file, source, target);
    if (format == "png") {
        if (file.seek(0)) {
            const QByteArray head = file.read(29);
            *interlaced = head.size() == 29 && head.at(28) != 0;
        }
        if (!*interlaced && target != source)
            return qint64(source.width()) * 4 * 2 + result;
        return whole + result;
    }
    if (format == "ico")
        return qMax(whole, iconPngPixels(file) * 4) * 2 + result;
    // Decoded whole, often through a buffer of the decoder's own (a strip, a frame, a YUV plane)
    // beside the picture.
    return whole * 2 + result;
}

// Qt's orientation applied to a picture decoded in the file's own orientation.
QImage oriented(const QImage &image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    QImage out = image.mirrored(turn & QImageIOHandler::TransformationMirror,
                                turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

Result readSvg(QIODevice &file, const QByteArray &format, const QSize &shown, const QString &path)
{
    Result result;
    if (!file.seek(0))
        return result;
    QByteArray document = file.read(SafeSvg::kMaxBytes + 1);
    if (format == "svgz" || document.startsWith("\x1f\x8b"))
        document = SafeSvg::inflate(document);
    QString why;
    const QByteArray clean = SafeSvg::clean(document, &why);
    if (clean.isEmpty()) {
        qWarning().noquote() << "svg picture refused:" << path << why;
        return result;
    }
    QSize own;
    result.image = SafeSvg::render(
        clean, [&shown](const QSize &size) { return targetSize(size, shown); }, &own);
    if (result.image.isNull()) {
        qWarning().noquote() << "svg picture unreadable:" << path;
        return result;
    }
    result.sourceSize = own;
    result.status = Status::Ok;
    return result;
}

QThreadPool *pool()
{
    static QThreadPool *threads = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        return p;
    }();
    return threads;
}

} // namespace

qint64 decodeBytes(const QString &path, const QSize &shown)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const QSize source = reader.size();
    if (format.isEmpty() || !source.isValid() || format == "svg" || format == "svgz")
        return -1;
    bool interlaced = false;
    return estimateBytes(file, format, source, targetSize(source, shown), &interlaced);
}

Result read(const QString &path, const QSize &shown, const std::atomic<bool> *cancelled)
{
    QElapsedTimer timer;
    timer.start();
    Result result;
    const auto cancel = [&]() {
        qInfo().noquote() << "picture decode cancelled:" << path;
        Result none;
        none.status = Status::Cancelled;
        return none;
    };
    // A read that stops because the picture is no longer wanted is a cancel, not a bad file.
    const auto stopped = [&]() { return cancelled && cancelled->load(); };
    if (stopped())
        return cancel();
    CancellableFile file(path, cancelled);
    if (!file.open(QIODevice::ReadOnly)) {
        if (stopped())
            return cancel();
        qWarning().noquote() << "picture unreadable:" << path << file.errorString();
        return result;
    }
    // By content, not by suffix: a picture saved under another format's suffix still shows. The
    // format is told from the first bytes alone; nothing else is read before it is known.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz") {
        result = readSvg(file, format, shown, path);
        if (stopped())
            return cancel();
        return result;
    }
    // Exif orientation: the picture is shown as the camera was held.
    reader.setAutoTransform(true);
    const QSize raw = reader.size();
    if (format.isEmpty() || !raw.isValid()) {
        if (stopped())
            return cancel();
        qWarning().noquote() << "picture unreadable:" << path << reader.errorString();
        return result;
    }
    const QImageIOHandler::Transformations turn = reader.transformation();
    const bool quarter = turn & QImageIOHandler::TransformationRotate90;
    result.sourceSize = quarter ? raw.transposed() : raw;
    if (pixelsOf(raw) > kMaxSourcePixels) {
        qWarning().noquote() << "picture too large to show:" << path << raw;
        result.status = Status::TooLarge;
        return result;
    }
    const QSize shownTarget = targetSize(result.sourceSize, shown);
    // In the file's own orientation, as the decoder sees it.
    const QSize target = quarter ? shownTarget.transposed() : shownTarget;
    bool interlaced = false;
    const qint64 bytes = estimateBytes(file, format, raw, target, &interlaced);
    if (bytes > kMaxDecodeBytes) {
        qWarning().noquote() << QStringLiteral("picture too large to show: %1 %2x%3 %4 would take %5 MB")
                                    .arg(path)
                                    .arg(raw.width())
                                    .arg(raw.height())
                                    .arg(QString::fromLatin1(format))
                                    .arg(bytes >> 20);
        result.status = Status::TooLarge;
        return result;
    }
    if (format == "png" && !interlaced && target != raw) {
        file.close();
        result.image = oriented(readPngShrunk(path, target, cancelled), turn);
    } else {
        // The estimate read the header again: the reader starts over on a fresh device.
        if (!file.seek(0)) {
            if (stopped())
                return cancel();
            qWarning().noquote() << "picture unreadable:" << path << file.errorString();
            return result;
        }
        QImageReader decoder(&file, format);
        decoder.setAutoTransform(true);
        if (target != raw)
            decoder.setScaledSize(target);
        result.image = decoder.read();
        if (result.image.isNull())
            qWarning().noquote() << "picture unreadable:" << path << decoder.errorString();
        else if (result.image.size() != shownTarget)
            result.image = result.image.scaled(shownTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (stopped())
        return cancel();
    if (result.image.isNull()) {
        qWarning().noquote() << "picture damaged:" << path;
        return result;
    }
    result.status = Status::Ok;
    qInfo().noquote() << QStringLiteral("picture %1 (%2x%3) decoded at %4x%5 in %6 ms")
                             .arg(path)
                             .arg(result.sourceSize.width())
                             .arg(result.sourceSize.height())
                             .arg(result.image.width())
                             .arg(result.image.height())
                             .arg(timer.elapsed());
    return result;
}

CancelFlag readLater(const QString &path, const QSize &shown, QObject *receiver,
                     std::function<void(const Result &)> done)
{
    CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> target(receiver);
    if (receiver)
        QObject::connect(receiver, &QObject::destroyed, [cancelled] { cancelled->store(true); });
    pool()->start([path, shown, target, done, cancelled] {
        const Result result = read(path, shown, cancelled.get());
        if (result.status == Status::Cancelled)
            return;
        // Handed to the application object, which outlives every receiver; whether the receiver
        // still exists is asked on the GUI thread, where it would be deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done, result, cancelled] {
                if (target && !cancelled->load())
                    done(result);
            },
            Qt::QueuedConnection);
    });
    return cancelled;
}

CancelFlag readForView(const QString &path, const QSize &shown, QObject *receiver,
                       std::function<void(const Result &)> done)
{
    QImageReader probe(path);
    probe.setDecideFormatFromContent(true);
    const QByteArray format = probe.format();
    bool atOnce = false;
    if (format == "svg" || format == "svgz") {
        // Its size is known only once it is parsed: a small document is drawn at once.
        atOnce = QFileInfo(path).size() <= 256 * 1024;
    } else {
        const QSize size = probe.size();
        atOnce = !size.isValid() || pixelsOf(size) <= kAtOncePixels;
    }
    if (atOnce) {
        done(read(path, shown));
        return CancelFlag();
    }
    return readLater(path, shown, receiver, std::move(done));
}

bool waitForIdle(int timeoutMs)
{
    return pool()->waitForDone(timeoutMs);
}

QSize screenSizeOf(const QWidget *widget)
{
    const QScreen *screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1920, 1080);
}

QString messageFor(Status status)
{
    switch (status) {
    case Status::Ok:
    case Status::Cancelled:
        return QString();
    case Status::TooLarge:
        return QStringLiteral("图片太大，无法显示");
    case Status::Unreadable:
        break;
    }
    return QStringLiteral("文件无法打开");
}

} // namespace ScaledImage
