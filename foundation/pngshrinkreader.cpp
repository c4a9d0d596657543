#include "foundation/pngshrinkreader.h"

#include <QDebug>
#include <QIODevice>
#include <QVector>

#include <csetjmp>
#include <png.h>

namespace {

struct PngReader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void pngError(png_structp png, png_const_charp message)
{
    qWarning().noquote() << "png:" << message;
    longjmp(png_jmpbuf(png), 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "cut short");
}

} // namespace

QImage PngShrinkReader::read(QIODevice &device, const QSize &target, const std::function<bool()> &stopped)
{
    PngReader reader;
    if (!device.seek(0))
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

    png_set_read_fn(reader.png, &device, pngRead);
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
        if (stopped())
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
