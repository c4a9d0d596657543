#pragma once

// PNG files of any size written a row at a time (a 12000 x 12000 picture without holding its
// 550 MB), and PNG headers that claim a size the data does not have. Header-only: the user links
// libpng (PNG::PNG).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <cstdio>
#include <png.h>

namespace LargePng {

// A width x height RGB picture of soft colour bands (it compresses to a few hundred KB, as a
// phone's screenshot of a plain slide does); false on failure.
inline bool write(const QString &path, int width, int height)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    QVector<png_byte> row(width * 3);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Quick to write: the tests make it each run.
        png_set_compression_level(png, 1);
        png_set_filter(png, 0, PNG_FILTER_UP);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                row[x * 3] = png_byte(x * 255 / width);
                row[x * 3 + 1] = png_byte(y * 255 / height);
                row[x * 3 + 2] = 160;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

// A small valid PNG whose header is changed to claim width x height (its checksum made right):
// a decoder that trusts the header would allocate for the claimed size.
inline QByteArray claimingSize(const QByteArray &smallPng, quint32 width, quint32 height)
{
    QByteArray bytes = smallPng;
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), ... , CRC after 13 bytes.
    const auto put = [&bytes](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
    };
    put(16, width);
    put(20, height);
    // The chunk's CRC-32 over its type and data.
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes.at(i));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put(29, crc ^ 0xffffffffu);
    return bytes;
}

} // namespace LargePng
