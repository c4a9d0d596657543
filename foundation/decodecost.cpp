#include "foundation/decodecost.h"

#include <QIODevice>
#include <QVector>

namespace DecodeCost {

namespace {

quint32 bigEndian(const QByteArray &bytes, int at, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

quint32 littleEndian(const QByteArray &bytes, int at, int length)
{
    quint32 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

qint64 pixelsOf(const QSize &size)
{
    return product(size.width(), size.height());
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
            bytes = sum(bytes, product(product(roundedWide, roundedHigh), 64 * 2));
        }
    } else {
        // A band of sample rows and a row of coefficient blocks per component.
        bytes = sum(bytes, product(w, maxV * 16 * components.size() * 2));
    }
    const qint64 ratio = qMin(w / qMax(1, target.width()), h / qMax(1, target.height()));
    const qint64 scale = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    bytes = sum(bytes, product(product((w + scale - 1) / scale, (h + scale - 1) / scale), 4));
    if (target != source)
        bytes = sum(bytes, product(pixelsOf(target), 4));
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
    const int count = int(littleEndian(head, 4, 2));
    qint64 largest = 0;
    for (int i = 0; i < count && i < 256; ++i) {
        if (!file.seek(6 + 16 * i))
            break;
        const QByteArray entry = file.read(16);
        if (entry.size() < 16)
            break;
        if (!file.seek(qint64(littleEndian(entry, 12, 4))))
            continue;
        const QByteArray png = file.read(24);
        if (png.size() == 24 && png.startsWith("\x89PNG"))
            largest = qMax(largest, product(bigEndian(png, 16, 4), bigEndian(png, 20, 4)));
    }
    return largest;
}

// The logical screen of a GIF: Qt draws every frame on a picture of that size, however small
// the frames.
QSize gifScreen(QIODevice &file)
{
    if (!file.seek(0))
        return QSize();
    const QByteArray head = file.read(10);
    if (head.size() < 10)
        return QSize();
    return QSize(int(littleEndian(head, 6, 2)), int(littleEndian(head, 8, 2)));
}

// Bits per sample of a TIFF's first picture (the first sample's); 0 when it cannot be told.
int tiffBitsPerSample(QIODevice &file)
{
    if (!file.seek(0))
        return 0;
    const QByteArray head = file.read(8);
    if (head.size() < 8)
        return 0;
    const bool little = head.startsWith("II");
    const auto number = [little](const QByteArray &bytes, int at, int length) {
        return little ? littleEndian(bytes, at, length) : bigEndian(bytes, at, length);
    };
    if (!file.seek(number(head, 4, 4)))
        return 0;
    const QByteArray countBytes = file.read(2);
    if (countBytes.size() < 2)
        return 0;
    const int count = qMin(int(number(countBytes, 0, 2)), 1024);
    const QByteArray entries = file.read(12 * count);
    for (int i = 0; i + 1 <= count && 12 * i + 12 <= entries.size(); ++i) {
        const int at = 12 * i;
        if (number(entries, at, 2) != 258)
            continue;
        const quint32 type = number(entries, at + 2, 2);
        const quint32 values = number(entries, at + 4, 4);
        if (type != 3) // SHORT, as the format has it
            return 0;
        if (values <= 2)
            return int(number(entries, at + 8, 2));
        if (!file.seek(number(entries, at + 8, 4)))
            return 0;
        const QByteArray first = file.read(2);
        return first.size() == 2 ? int(number(first, 0, 2)) : 0;
    }
    return 8; // none said: one bit, read as eight
}

// The orientation in an Exif block (a TIFF structure, optionally after "Exif\0\0"); 1 if none.
int orientationIn(QByteArray exif)
{
    if (exif.startsWith(QByteArray("Exif\0\0", 6)))
        exif.remove(0, 6);
    if (exif.size() < 8 || !(exif.startsWith("II") || exif.startsWith("MM")))
        return 1;
    const bool little = exif.startsWith("II");
    const auto number = [&](int at, int length) {
        return little ? littleEndian(exif, at, length) : bigEndian(exif, at, length);
    };
    const qint64 ifd = number(4, 4);
    if (ifd + 2 > exif.size())
        return 1;
    const int count = int(number(int(ifd), 2));
    for (int i = 0; i < count; ++i) {
        const qint64 at = ifd + 2 + 12 * i;
        if (at + 12 > exif.size())
            break;
        if (number(int(at), 2) == 0x0112 && number(int(at) + 2, 2) == 3) {
            const int value = int(number(int(at) + 8, 2));
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

// Of a bounded size: an orientation never needs more.
constexpr int kMostExifBytes = 1 << 20;

} // namespace

int exifOrientation(QIODevice &file, const QByteArray &format)
{
    if (format == "png") {
        // Chunks after the signature: length, type, data, checksum.
        qint64 at = 8;
        for (int chunk = 0; chunk < 4096 && file.seek(at); ++chunk) {
            const QByteArray head = file.read(8);
            if (head.size() < 8)
                break;
            const quint32 length = bigEndian(head, 0, 4);
            const QByteArray type = head.mid(4, 4);
            if (type == "eXIf")
                return length <= quint32(kMostExifBytes) ? orientationIn(file.read(length)) : 1;
            if (type == "IDAT" || type == "IEND")
                break;
            at += 12 + qint64(length);
        }
        return 1;
    }
    if (format == "webp") {
        // RIFF, its size, "WEBP", then chunks: type, size (little-endian), data padded to even.
        qint64 at = 12;
        for (int chunk = 0; chunk < 4096 && file.seek(at); ++chunk) {
            const QByteArray head = file.read(8);
            if (head.size() < 8)
                break;
            const quint32 length = littleEndian(head, 4, 4);
            if (head.startsWith("EXIF"))
                return length <= quint32(kMostExifBytes) ? orientationIn(file.read(length)) : 1;
            at += 8 + qint64(length) + (length & 1);
        }
    }
    return 1;
}

qint64 product(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &out))
        return kUnbounded;
    return out;
}

qint64 sum(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return kUnbounded;
    return out;
}

qint64 jpegScans(QIODevice &file)
{
    if (!file.seek(0))
        return 0;
    qint64 scans = 0;
    bool afterFF = false;
    QByteArray chunk;
    while (!(chunk = file.read(256 * 1024)).isEmpty()) {
        for (const char c : qAsConst(chunk)) {
            if (afterFF && quint8(c) == 0xDA)
                ++scans;
            afterFF = quint8(c) == 0xFF;
        }
    }
    return scans;
}

Estimate estimate(QIODevice &file, const QByteArray &format, const QSize &source, const QSize &target)
{
    Estimate out;
    const qint64 result = target != source ? product(pixelsOf(target), 4) : 0;
    // Decoded whole, often through a buffer of the decoder's own (a strip, a frame, a YUV plane)
    // beside the picture: 8 bytes a pixel. Sixteen bits a sample go through 64-bit pixels, and
    // those through a conversion to 32 bits: 16 bytes a pixel.
    const auto whole = [&](const QSize &canvas, bool deep) {
        return sum(product(pixelsOf(canvas), deep ? 16 : 8), result);
    };
    if (format == "jpeg") {
        out.bytes = jpegBytes(file, source, target);
        out.scans = jpegScans(file);
        return out;
    }
    if (format == "png") {
        bool deep = false;
        if (file.seek(0)) {
            const QByteArray head = file.read(29);
            out.interlaced = head.size() == 29 && head.at(28) != 0;
            deep = head.size() == 29 && quint8(head.at(24)) == 16;
        }
        // A row at a time, its samples cut to 8 bits on the way.
        if (!out.interlaced && target != source)
            out.bytes = sum(product(source.width(), 8 * (deep ? 2 : 1)), result);
        else
            out.bytes = whole(source, deep);
        return out;
    }
    if (format == "gif") {
        const QSize screen = gifScreen(file);
        out.bytes = whole(source.expandedTo(screen), false);
        return out;
    }
    if (format == "tiff") {
        out.bytes = whole(source, tiffBitsPerSample(file) > 8);
        return out;
    }
    if (format == "ico") {
        out.bytes = sum(product(qMax(pixelsOf(source), iconPngPixels(file)), 8), result);
        return out;
    }
    out.bytes = whole(source, false);
    return out;
}

} // namespace DecodeCost
