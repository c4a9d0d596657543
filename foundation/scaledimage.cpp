#include "foundation/scaledimage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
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
    if (shown.isValid() && !shown.isEmpty() && (source.width() > shown.width() || source.height() > shown.height()))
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
// when the file is damaged or interlaced (interlaced rows come in passes over the whole picture).
QImage readPngShrunk(const QString &path, const QSize &target)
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
    if ((channels != 3 && channels != 4) || png_get_rowbytes(reader.png, reader.info) != png_size_t(width) * channels)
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

} // namespace

Result read(const QString &path, const QSize &shown)
{
    QElapsedTimer timer;
    timer.start();
    Result result;
    // By content, not by suffix: a picture saved under another format's suffix still shows.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    result.sourceSize = reader.size();
    if (format.isEmpty() || !result.sourceSize.isValid()) {
        qWarning().noquote() << "picture unreadable:" << path << reader.errorString();
        result.sourceSize = QSize();
        return result;
    }
    const qint64 pixels = qint64(result.sourceSize.width()) * result.sourceSize.height();
    const bool shrinksWhileDecoding = format == "png" || format == "jpeg";
    if (pixels > kMaxSourcePixels || (!shrinksWhileDecoding && pixels > kMaxWholePixels)) {
        qWarning().noquote() << "picture too large to show:" << path << result.sourceSize;
        result.status = Status::TooLarge;
        return result;
    }
    const QSize target = targetSize(result.sourceSize, shown);
    if (format == "png" && target != result.sourceSize)
        result.image = readPngShrunk(path, target);
    if (result.image.isNull()) {
        if (format == "png" && pixels > kMaxWholePixels) {
            // Interlaced or damaged past the point a whole decode would still fit.
            qWarning().noquote() << "picture too large to show:" << path << result.sourceSize;
            result.status = Status::TooLarge;
            return result;
        }
        if (target != result.sourceSize)
            reader.setScaledSize(target);
        result.image = reader.read();
    }
    if (result.image.isNull()) {
        qWarning().noquote() << "picture unreadable:" << path << reader.errorString();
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

void readLater(const QString &path, const QSize &shown, QObject *receiver, std::function<void(const Result &)> done)
{
    QPointer<QObject> target(receiver);
    QThreadPool::globalInstance()->start([path, shown, target, done] {
        const Result result = read(path, shown);
        // Handed to the application object, which outlives every receiver; whether the receiver
        // still exists is asked on the GUI thread, where it would be deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done, result] {
                if (target)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

void readForView(const QString &path, const QSize &shown, QObject *receiver, std::function<void(const Result &)> done)
{
    QImageReader probe(path);
    probe.setDecideFormatFromContent(true);
    const QSize size = probe.size();
    if (!size.isValid() || qint64(size.width()) * size.height() <= kAtOncePixels) {
        done(read(path, shown));
        return;
    }
    readLater(path, shown, receiver, std::move(done));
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
        return QString();
    case Status::TooLarge:
        return QStringLiteral("图片太大，无法显示");
    case Status::Unreadable:
        break;
    }
    return QStringLiteral("文件无法打开");
}

} // namespace ScaledImage
