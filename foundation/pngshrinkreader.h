#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QIODevice;

// A PNG decoded a row at a time straight into a smaller picture, each target pixel the mean of
// the source pixels it covers (a box filter): a picture far larger than the screen is shown
// without ever being decoded whole. The memory taken is one source row and one row of sums.
class PngShrinkReader
{
public:
    // The PNG on `device` (read from its start) at `target`, as ARGB32 premultiplied. Each target
    // pixel averages at most a few source pixels per direction, spread evenly over the ones it
    // covers (all of them when they are few). A null image when the file is damaged or interlaced
    // (interlaced rows come in passes over the whole picture), or when `stopped` turns true
    // (asked before every row).
    static QImage read(QIODevice &device, const QSize &target, const std::function<bool()> &stopped);
};
