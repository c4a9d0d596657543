#pragma once

#include <QByteArray>
#include <QSize>

#include <limits>

class QIODevice;

// What decoding a picture will take, worked out from its file before a pixel is decoded. The
// header's size is not the whole story: a GIF is drawn on its logical screen whatever its frames
// say, a 16-bit PNG or TIFF goes through 64-bit pixels, a progressive JPEG keeps all its
// coefficients and makes a pass over them for every scan. Counting is saturating: a size whose
// product would not fit comes out as kUnbounded, which is past every bound.
namespace DecodeCost {

constexpr qint64 kUnbounded = std::numeric_limits<qint64>::max();

// a * b, or kUnbounded when it does not fit (or either is negative).
qint64 product(qint64 a, qint64 b);
// a + b, or kUnbounded when it does not fit.
qint64 sum(qint64 a, qint64 b);

struct Estimate
{
    // Memory the decode takes at its peak.
    qint64 bytes = 0;
    // A PNG that cannot be read a row at a time.
    bool interlaced = false;
    // The JPEG's scans (a pass over its coefficients each); 1 for other formats.
    qint64 scans = 1;
};

// For `format` as the image reader told it, the picture `source` as the reader sees it, decoded
// at `target`.
Estimate estimate(QIODevice &file, const QByteArray &format, const QSize &source, const QSize &target);

// The scans of a JPEG: its start-of-scan markers, counted through the whole file.
qint64 jpegScans(QIODevice &file);

// The Exif orientation (1 to 8) that a PNG's eXIf chunk or a WebP's EXIF chunk gives, which Qt's
// readers of these formats do not apply; 1 when there is none.
int exifOrientation(QIODevice &file, const QByteArray &format);

} // namespace DecodeCost
