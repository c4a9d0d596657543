#pragma once

// Small picture files whose decode costs far more than their header says: a GIF drawn on a
// huge logical screen, a JPEG of thousands of scans, 16-bit PNG and TIFF, an icon whose PNG
// claims sizes that overflow, a PNG of many compressed text chunks, SVG drawings that fan out,
// dash finely, embed many pictures or draw one long path. Made in the test or benchmark that
// uses them, never fetched. Header-only (Qt Gui, LargePng, zlib).

#include "largepng.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>

#include <zlib.h>

namespace HostilePictures {

inline void putLittleEndian(QByteArray &bytes, int at, quint32 value, int length)
{
    for (int i = 0; i < length; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

inline QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A 43-byte GIF whose logical screen is width x height, with one 1 x 1 frame.
inline QByteArray gifScreen(int width, int height)
{
    QByteArray bytes = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    putLittleEndian(bytes, 6, quint32(width), 2);
    putLittleEndian(bytes, 8, quint32(height), 2);
    return bytes;
}

// A progressive JPEG whose last scan is repeated until it has `scans` of them.
inline QByteArray jpegScans(int scans)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QByteArray jpeg = encoded(image, "jpeg", true);
    const int last = jpeg.lastIndexOf("\xff\xda");
    const int end = jpeg.lastIndexOf("\xff\xd9");
    if (last < 0 || end < last)
        return QByteArray();
    const int have = jpeg.count("\xff\xda");
    return jpeg.left(end) + jpeg.mid(last, end - last).repeated(qMax(0, scans - have)) + jpeg.mid(end);
}

// A 16-bit RGBA PNG whose header claims width x height.
inline QByteArray deepPng(int width, int height, bool interlaced)
{
    QImage image(16, 16, QImage::Format_RGBA64);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes = encoded(image, "png");
    if (interlaced)
        bytes[28] = 1;
    return LargePng::claimingSize(bytes, quint32(width), quint32(height));
}

// An uncompressed grey TIFF of `bits` a sample whose one strip claims width x height.
inline QByteArray tiff(int width, int height, int bits)
{
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const QList<QPair<quint16, quint32>> tags = {{256, quint32(width)},
                                                 {257, quint32(height)},
                                                 {258, quint32(bits)},
                                                 {259, 1},
                                                 {262, 1},
                                                 {273, 8 + 2 + 9 * 12 + 4},
                                                 {277, 1},
                                                 {278, quint32(height)},
                                                 {279, quint32(width) * quint32(height) * quint32(bits / 8)}};
    QByteArray ifd(2 + tags.size() * 12 + 4, '\0');
    putLittleEndian(ifd, 0, quint32(tags.size()), 2);
    for (int i = 0; i < tags.size(); ++i) {
        const int at = 2 + i * 12;
        const bool isShort = tags[i].first == 258;
        putLittleEndian(ifd, at, tags[i].first, 2);
        putLittleEndian(ifd, at + 2, isShort ? 3 : 4, 2); // SHORT or LONG
        putLittleEndian(ifd, at + 4, 1, 4);
        putLittleEndian(ifd, at + 8, tags[i].second, isShort ? 2 : 4);
    }
    return bytes + ifd + QByteArray(64, '\x80');
}

// An icon file of one entry of side x side (as its directory says) that is the given PNG.
inline QByteArray iconHolding(const QByteArray &png, int side = 64)
{
    QByteArray bytes(6 + 16, '\0');
    putLittleEndian(bytes, 2, 1, 2); // an icon
    putLittleEndian(bytes, 4, 1, 2); // one entry
    bytes[6] = char(side);
    bytes[7] = char(side);
    putLittleEndian(bytes, 6 + 4, 1, 2);
    putLittleEndian(bytes, 6 + 6, 32, 2);
    putLittleEndian(bytes, 6 + 8, quint32(png.size()), 4);
    putLittleEndian(bytes, 6 + 12, quint32(bytes.size()), 4);
    return bytes + png;
}

// A 67-byte icon whose one entry is a PNG header claiming width x height.
inline QByteArray iconClaiming(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    png += QByteArray(13, '\0');
    png[24] = 8;
    png[25] = 6;
    png += QByteArray(4, '\0');
    png = LargePng::claimingSize(png, width, height) + QByteArray(12, '\0');
    png.truncate(45);
    return iconHolding(png, 16);
}

// A PNG chunk: length, type, data and checksum.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    for (int i = 0; i < 4; ++i)
        chunk[i] = char((quint32(data.size()) >> (24 - 8 * i)) & 0xff);
    chunk += type + data;
    const quint32 sum =
        quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(chunk.constData() + 4),
                      uInt(chunk.size() - 4)));
    for (int i = 0; i < 4; ++i)
        chunk += char((sum >> (24 - 8 * i)) & 0xff);
    return chunk;
}

// A valid 64 x 64 PNG with `count` compressed text chunks of `type` (zTXt or iTXt) before its
// picture data and `after` more after it, each about 7.7 KB inflating to 7.9 MB of text.
inline QByteArray pngTextChunks(int count, const QByteArray &type, int after = 0)
{
    static const QByteArray text = [] {
        const QByteArray plainText(7'900'000, 'a');
        uLongf size = compressBound(uLong(plainText.size()));
        QByteArray packed(int(size), '\0');
        compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                  reinterpret_cast<const Bytef *>(plainText.constData()), uLong(plainText.size()), 9);
        packed.truncate(int(size));
        return packed;
    }();
    // zTXt: keyword, method; iTXt: keyword, flag, method, language, translated keyword.
    const QByteArray head =
        type == "iTXt" ? QByteArray("Comment\0\x01\0\0\0", 12) : QByteArray("Comment\0\0", 9);
    const QByteArray chunk = pngChunk(type, head + text);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QByteArray png = encoded(image, "png");
    const int end = png.size() - 12; // IEND
    return png.left(33) + chunk.repeated(count) + png.mid(33, end - 33) + chunk.repeated(after) +
           png.mid(end);
}

inline QByteArray svgDocument(const QByteArray &body, int side = 64)
{
    const QByteArray s = QByteArray::number(side);
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" + s +
           "' height='" + s + "'>" + body + "</svg>";
}

// One long path dashed at `dash` units, drawn again by `uses` <use>s.
inline QByteArray svgDashed(double dash, int uses)
{
    QByteArray body = "<path id='p' d='M0 0L64 64L0 64L64 0' stroke='red' stroke-dasharray='" +
                      QByteArray::number(dash) + "'/>";
    for (int i = 0; i < uses; ++i)
        body += "<use xlink:href='#p'/>";
    return svgDocument(body, 100000);
}

// A group of `shapes` rectangles drawn again by `uses` <use>s.
inline QByteArray svgFanOut(int shapes, int uses)
{
    QByteArray body =
        "<defs><g id='g'>" + QByteArray("<rect width='1' height='1'/>").repeated(shapes) + "</g></defs>";
    body += QByteArray("<use xlink:href='#g'/>").repeated(uses);
    return svgDocument(body);
}

// One filled and stroked path of `segments` straight segments criss-crossing a picture of
// 1000 x 1000 (about nine bytes each).
inline QByteArray svgLongPath(int segments)
{
    QByteArray d = "M0 0";
    quint32 state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % 1000;
    };
    for (int i = 0; i < segments; ++i)
        d += " L" + QByteArray::number(next()) + ' ' + QByteArray::number(next());
    return svgDocument("<path d='" + d + "' fill='red' stroke='blue' stroke-width='2'/>", 1000);
}

// `paths` short paths of `segments` segments each, spread over a picture of 1000 x 1000: a
// detailed drawing.
inline QByteArray svgManyPaths(int paths, int segments)
{
    QByteArray body;
    for (int p = 0; p < paths; ++p) {
        const int x = (p * 7) % 990;
        const int y = (p * 13) % 990;
        QByteArray d = "M" + QByteArray::number(x) + ' ' + QByteArray::number(y);
        for (int i = 0; i < segments; ++i)
            d += " l" + QByteArray::number(i % 2 ? 8 : -4) + ' ' + QByteArray::number(i % 3 ? 4 : -8);
        body += "<path d='" + d + "' fill='green' stroke='black' stroke-width='2'/>";
    }
    return svgDocument(body, 1000);
}

// `count` turned, half-transparent copies of one picture of side x side with fine detail, each
// embedded on its own and drawn over the whole of a picture of `shown` x `shown`: a drawing
// within the bounds that takes long to draw.
inline QByteArray svgTurnedPictures(int count, int side, int shown)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb(x * y % 256, (x ^ y) % 256, (x + y) % 256));
    const QByteArray data = "data:image/png;base64," + encoded(image, "png").toBase64();
    const QByteArray size = QByteArray::number(shown);
    const QByteArray middle = QByteArray::number(shown / 2);
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<image width='" + size + "' height='" + size + "' opacity='0.7' transform='rotate(" +
                QByteArray::number(i * 7) + ' ' + middle + ' ' + middle + ")' xlink:href='" + data + "'/>";
    return svgDocument(body, shown);
}

// `count` embedded PNGs of side x side, each within the bound of one embedded picture.
inline QByteArray svgEmbedded(int count, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QByteArray data = "data:image/png;base64," + encoded(image, "png").toBase64();
    return svgDocument(
        QByteArray("<image xlink:href='" + data + "' width='64' height='64'/>").repeated(count));
}

} // namespace HostilePictures
