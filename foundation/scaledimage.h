#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

// Pictures decoded for the screen. A picture from a phone or the platform may be far larger
// than any window (a 12000 x 12000 PNG is 550 MB once decoded whole), or cost far more than its
// size says (a GIF drawn on a huge logical screen, a JPEG of thousands of scans): what a decode
// will take is worked out from the file before it starts (DecodeCost), it is decoded at no more
// than the size it is shown at, within a bound on the memory all decodes under way take together
// and a bound on its time, and off the GUI thread.
//
// PNG is decoded a row at a time and shrunk on the way (a box filter), and reaches every decoder
// without its text chunks (PngStream); JPEG through its decoder's own scaling; other formats are
// decoded whole. A picture past the bounds, or one that cannot be
// decoded, gives no image and a message to show in its place. Exif orientation is applied where
// Qt's reader finds it (JPEG, TIFF); a PNG's eXIf chunk and a WebP's EXIF chunk are read here.
// SVG pictures are drawn through SafeSvg, which follows no reference out of the document and
// refuses a drawing whose counted cost is past its budget before drawing it.
namespace ScaledImage {

enum class Status { Ok, Unreadable, TooLarge, Cancelled };

// Set to true to stop a decode: a queued one never starts, a running one stops at its next read.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

struct Result
{
    QImage image;
    // The picture's own size (empty when unreadable).
    QSize sourceSize;
    Status status = Status::Unreadable;
};

// Largest picture read at all (a row at a time or scaled by the decoder): 400 million pixels.
constexpr qint64 kMaxSourcePixels = 400'000'000;
// Most memory the decodes under way may take together, each known from its file before it starts.
constexpr qint64 kMaxDecodeBytes = 300LL * 1024 * 1024;
// Longest a decode may run: past it the decoder is given no more bytes and the picture is refused.
constexpr int kMaxDecodeMs = 10'000;
// A progressive JPEG makes a pass over its coefficients for each scan: at most this many scans,
// and scans times pixels within kMaxScanPixels (a hundred scans of a 40-megapixel picture).
constexpr qint64 kMaxJpegScans = 1000;
constexpr qint64 kMaxScanPixels = 4'000'000'000;
// Largest image handed back (the viewers' zoom goes to three times the screen at most).
constexpr qint64 kMaxResultPixels = 16'000'000;

// Reads the file (format told by its content) fitted into `shown` (never enlarged; an empty size:
// the picture's own size), within the bounds above. Any thread but the GUI thread's (it may wait
// for room in the memory bound, and take up to kMaxDecodeMs). `cancelled`, when given, is
// watched while decoding: once it is true the read stops with Status::Cancelled.
Result read(const QString &path, const QSize &shown, const std::atomic<bool> *cancelled = nullptr);

// What a decode of the file at `shown` would take, from its header alone; -1 when the header
// cannot be read.
qint64 decodeBytes(const QString &path, const QSize &shown);

// Reads on a pool thread of its own (two decodes at a time, so their memory stays bounded too);
// `done` runs on the GUI thread, and only while `receiver` exists and the read was not cancelled.
// The decode is cancelled when `receiver` is destroyed, or through the flag returned.
CancelFlag readLater(const QString &path, const QSize &shown, QObject *receiver,
                     std::function<void(const Result &)> done);

// A read under way that its starter may also wait for (scaledimagewaitable.h).
class Waitable;

// readLater(), with the read's end also told to the Waitable returned.
std::shared_ptr<Waitable> readWaitable(const QString &path, const QSize &shown, QObject *receiver,
                                       std::function<void(const Result &)> done);

// What viewers call: read as readLater() does, whatever the picture's header says.
CancelFlag readForView(const QString &path, const QSize &shown, QObject *receiver,
                       std::function<void(const Result &)> done);

// Waits until no read of readLater() runs or waits (tests).
bool waitForIdle(int timeoutMs);

// The size a viewer on this screen decodes for: the screen of the widget, or the primary one.
QSize screenSizeOf(const QWidget *widget);

// What a viewer shows instead of the picture.
QString messageFor(Status status);

} // namespace ScaledImage
