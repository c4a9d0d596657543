#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// Pictures decoded for the screen. A picture from a phone or the platform may be far larger
// than any window (a 12000 x 12000 PNG is 550 MB once decoded whole): its size is read first,
// it is decoded at no more than the size it is shown at, within a bound on the memory it may
// take, and off the GUI thread.
//
// PNG is decoded a row at a time and shrunk on the way (a box filter), JPEG through its decoder's
// own scaling; other formats are decoded whole and only up to kMaxWholePixels. A picture past the
// bounds, or one that cannot be decoded, gives no image and a message to show in its place.
namespace ScaledImage {

enum class Status { Ok, Unreadable, TooLarge };

struct Result
{
    QImage image;
    // The picture's own size (empty when unreadable).
    QSize sourceSize;
    Status status = Status::Unreadable;
};

// Largest picture read at all (a row at a time or scaled by the decoder): 400 million pixels.
constexpr qint64 kMaxSourcePixels = 400'000'000;
// Largest picture decoded whole (formats that cannot be shrunk while decoding): 128 MB.
constexpr qint64 kMaxWholePixels = 32'000'000;
// Largest image handed back (the viewers' zoom goes to three times the screen at most).
constexpr qint64 kMaxResultPixels = 16'000'000;

// Reads the file (format told by its content) fitted into `shown` (never enlarged; an empty size:
// the picture's own size), within the bounds above. Any thread.
Result read(const QString &path, const QSize &shown);

// Reads on a pool thread; `done` runs on the GUI thread, and only while `receiver` exists.
void readLater(const QString &path, const QSize &shown, QObject *receiver, std::function<void(const Result &)> done);

// Pictures up to this many pixels decode in a moment: readForView() reads them at once.
constexpr qint64 kAtOncePixels = 4'000'000;

// What viewers call: a small picture (or one whose size cannot be told) is read at once and
// `done` called before this returns; a larger one is read as readLater() does.
void readForView(const QString &path, const QSize &shown, QObject *receiver, std::function<void(const Result &)> done);

// The size a viewer on this screen decodes for: the screen of the widget, or the primary one.
QSize screenSizeOf(const QWidget *widget);

// What a viewer shows instead of the picture.
QString messageFor(Status status);

} // namespace ScaledImage
