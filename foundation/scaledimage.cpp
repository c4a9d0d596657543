#include "foundation/scaledimage.h"

#include "foundation/decodebudget.h"
#include "foundation/decodecost.h"
#include "foundation/pngshrinkreader.h"
#include "foundation/pngstream.h"
#include "foundation/safesvg.h"
#include "foundation/scaledimagewaitable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
#include <QTransform>
#include <QVector>
#include <QWidget>

#include <cmath>
#include <limits>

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

// Set once the program quits: every decode under way stops at its next read, so that the pool,
// which the program's end waits for, is soon done.
std::atomic<bool> gQuitting{false};

// Why a decode stops before its end: the picture is no longer wanted, or its time is up.
struct Stop
{
    const std::atomic<bool> *cancelled = nullptr;
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    bool isCancelled() const { return gQuitting.load() || (cancelled && cancelled->load()); }
    bool isLate() const { return deadline.hasExpired(); }
    bool any() const { return isCancelled() || isLate(); }
};

// A file that stops giving bytes once its decode is cancelled or past its time: the decoder then
// meets an error or the end and returns at its next read instead of finishing the picture.
class StoppableFile : public QFile
{
public:
    StoppableFile(const QString &path, const Stop &stop) : QFile(path), mStop(stop) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (mStop.any())
            return -1;
        return QFile::readData(data, maxSize);
    }

private:
    const Stop &mStop;
};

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

// The memory every decode under way takes, together within kMaxDecodeBytes.
DecodeBudget &budget()
{
    static DecodeBudget shared(kMaxDecodeBytes);
    return shared;
}

// Holds its share of the budget for as long as it lives.
class BudgetShare
{
public:
    bool take(qint64 bytes, const Stop &stop)
    {
        if (!budget().take(bytes, [&stop] { return stop.isCancelled(); }))
            return false;
        mBytes = bytes;
        return true;
    }
    ~BudgetShare()
    {
        if (mBytes > 0)
            budget().give(mBytes);
    }

private:
    qint64 mBytes = 0;
};

void logTooLarge(const QString &path, const QString &what)
{
    qWarning().noquote() << QStringLiteral("picture too large to show: %1 %2").arg(path, what);
}

Result readSvg(QIODevice &file, const QByteArray &format, const QSize &shown, const QString &path,
               const Stop &stop)
{
    Result result;
    if (!file.seek(0))
        return result;
    QByteArray document = file.read(SafeSvg::kMaxBytes + 1);
    if (format == "svgz" || document.startsWith("\x1f\x8b"))
        document = SafeSvg::inflate(document);
    QString why;
    SafeSvg::Drawing drawing;
    const QByteArray clean = SafeSvg::clean(document, &why, &drawing);
    if (clean.isEmpty()) {
        qWarning().noquote() << "svg picture refused:" << path << why;
        result.status = drawing.overBudget ? Status::TooLarge : Status::Unreadable;
        return result;
    }
    // The renderer decodes its embedded pictures whole, beside the picture drawn.
    BudgetShare share;
    const qint64 embedded = DecodeCost::product(drawing.imagePixels, 8);
    const qint64 canvas = DecodeCost::product(kMaxResultPixels, 4);
    if (!share.take(DecodeCost::sum(embedded, canvas), stop))
        return result;
    QSize own;
    result.image = SafeSvg::render(
        clean, [&shown](const QSize &size) { return targetSize(size, shown); }, &own, &why,
        [&stop] { return stop.any(); });
    if (stop.any())
        return result;
    if (result.image.isNull()) {
        qWarning().noquote() << "svg picture unreadable:" << path << why;
        if (!why.isEmpty())
            result.status = Status::TooLarge;
        return result;
    }
    result.sourceSize = own;
    result.status = Status::Ok;
    return result;
}

// An icon file as its reader is given it: every PNG inside it without its text chunks (PngStream),
// the directory pointing at where each entry now lies. Qt's icon reader hands an embedded PNG to
// the PNG decoder whole, which would inflate and keep every text chunk of it. Empty when the
// directory cannot be read; `tooMany` set when a PNG inside holds more chunks than are followed.
QByteArray iconWithoutText(QIODevice &file, bool *tooMany)
{
    const auto number = [](const QByteArray &bytes, int at, int length) {
        quint32 value = 0;
        for (int i = length - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes.at(at + i));
        return value;
    };
    if (!file.seek(0))
        return QByteArray();
    const QByteArray header = file.read(6);
    if (header.size() < 6)
        return QByteArray();
    const int count = int(number(header, 4, 2));
    const QByteArray directory = file.read(16 * qint64(count));
    if (directory.size() != 16 * count)
        return QByteArray();
    QByteArray icon = header + directory;
    // An entry's bytes are taken once, however many entries name them: the icon handed on is
    // never larger than the file.
    QHash<QPair<quint32, quint32>, QPair<quint32, quint32>> placed;
    for (int i = 0; i < count; ++i) {
        const int at = 6 + 16 * i;
        const quint32 length = number(directory, 16 * i + 8, 4);
        const quint32 offset = number(directory, 16 * i + 12, 4);
        QPair<quint32, quint32> place = placed.value({offset, length}, {0, 0});
        if (!placed.contains({offset, length})) {
            QByteArray bytes;
            if (offset < file.size() && file.seek(offset))
                bytes = file.read(qMin<qint64>(length, file.size() - offset));
            if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
                QBuffer entry(&bytes);
                entry.open(QIODevice::ReadOnly);
                PngStream png(&entry);
                if (png.scan()) {
                    // The stream gives a run of the file at a time.
                    QByteArray kept;
                    char run[64 * 1024];
                    for (qint64 got; (got = png.read(run, sizeof run)) > 0;)
                        kept.append(run, int(got));
                    bytes = kept;
                } else if (png.tooMany()) {
                    *tooMany = true;
                }
            }
            if (*tooMany || icon.size() > std::numeric_limits<int>::max() - bytes.size())
                return QByteArray();
            place = {quint32(icon.size()), quint32(bytes.size())};
            placed.insert({offset, length}, place);
            icon += bytes;
        }
        for (int b = 0; b < 4; ++b) {
            icon[at + 8 + b] = char(place.second >> (8 * b));
            icon[at + 12 + b] = char(place.first >> (8 * b));
        }
    }
    return icon;
}

QThreadPool *pool()
{
    static QThreadPool *threads = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [] { gQuitting = true; });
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
    PngStream png(&file);
    QBuffer icon;
    if (format == "png") {
        if (!png.scan())
            return -1;
        reader.setDevice(&png);
        reader.setFormat(format);
    } else if (format == "ico" || format == "cur") {
        bool tooMany = false;
        icon.setData(iconWithoutText(file, &tooMany));
        if (icon.data().isEmpty() || !icon.open(QIODevice::ReadOnly))
            return -1;
        reader.setDevice(&icon);
        reader.setFormat(format);
    }
    const QSize source = reader.size();
    if (format.isEmpty() || !source.isValid() || format == "svg" || format == "svgz")
        return -1;
    return DecodeCost::sum(
        DecodeCost::estimate(*reader.device(), format, source, targetSize(source, shown)).bytes,
        png.chunkBytes());
}

namespace {

// What the decoders read of a file: an icon's pictures without the text they carry, a PNG
// without its text chunks, any other picture as it is.
struct Source
{
    explicit Source(QIODevice *file) : png(file), device(file) {}
    PngStream png;
    QBuffer icon;
    QIODevice *device;
};

// Puts the reader on what it may read of the file. False when the file cannot be read so: said
// in the log and in result's status, unless the read was stopped.
bool prepare(Source &source, QFile &file, QImageReader &reader, const QByteArray &format, const QString &path,
             const Stop &stop, Result &result)
{
    if (format == "ico" || format == "cur") {
        bool tooMany = false;
        source.icon.setData(iconWithoutText(file, &tooMany));
        if (source.icon.data().isEmpty()) {
            if (stop.any())
                return false;
            if (tooMany) {
                logTooLarge(
                    path,
                    QStringLiteral("(an icon's picture of more than %1 chunks)").arg(PngStream::kMaxChunks));
                result.status = Status::TooLarge;
            } else {
                qWarning().noquote() << "picture unreadable:" << path << "(icon directory cut short)";
            }
            return false;
        }
        source.icon.open(QIODevice::ReadOnly);
        source.device = &source.icon;
    } else if (format == "png") {
        if (!source.png.scan()) {
            if (stop.any())
                return false;
            if (source.png.tooMany()) {
                logTooLarge(path, QStringLiteral("(more than %1 chunks)").arg(PngStream::kMaxChunks));
                result.status = Status::TooLarge;
            } else {
                qWarning().noquote() << "picture unreadable:" << path << file.errorString();
            }
            return false;
        }
        if (source.png.droppedChunks() > 0)
            qInfo().noquote() << QStringLiteral("picture %1: %2 chunks (%3 bytes) left unread")
                                     .arg(path)
                                     .arg(source.png.droppedChunks())
                                     .arg(source.png.droppedBytes());
        source.device = &source.png;
    } else {
        return true;
    }
    reader.setDevice(source.device);
    reader.setFormat(format);
    return true;
}

// How the picture is turned to be shown as the camera was held. Qt turns JPEG and TIFF pictures
// itself; a PNG's or WebP's orientation is read here (own: applied to what the decoder gives).
QImageIOHandler::Transformations turnOf(const QImageReader &reader, QIODevice &source,
                                        const QByteArray &format, bool *own)
{
    QImageIOHandler::Transformations turn = reader.transformation();
    *own = false;
    if (turn == QImageIOHandler::TransformationNone && (format == "png" || format == "webp")) {
        static const QImageIOHandler::Transformations fromExif[] = {
            QImageIOHandler::TransformationNone,     QImageIOHandler::TransformationNone,
            QImageIOHandler::TransformationMirror,   QImageIOHandler::TransformationRotate180,
            QImageIOHandler::TransformationFlip,     QImageIOHandler::TransformationFlipAndRotate90,
            QImageIOHandler::TransformationRotate90, QImageIOHandler::TransformationMirrorAndRotate90,
            QImageIOHandler::TransformationRotate270};
        turn = fromExif[DecodeCost::exifOrientation(source, format)];
        *own = turn != QImageIOHandler::TransformationNone;
    }
    return turn;
}

// Why decoding the picture would cost too much (memory, or a progressive JPEG's passes); empty
// when it may be decoded.
QString costRefusal(const QSize &raw, const QByteArray &format, const DecodeCost::Estimate &cost)
{
    if (cost.bytes > kMaxDecodeBytes)
        return QStringLiteral("%1x%2 %3 would take %4 MB")
            .arg(raw.width())
            .arg(raw.height())
            .arg(QString::fromLatin1(format))
            .arg(cost.bytes >> 20);
    // A progressive JPEG makes a pass over all its coefficients for every scan.
    const qint64 passes = DecodeCost::product(cost.scans, qint64(raw.width()) * raw.height());
    if (cost.scans > kMaxJpegScans || passes > kMaxScanPixels)
        return QStringLiteral("%1x%2 jpeg of %3 scans").arg(raw.width()).arg(raw.height()).arg(cost.scans);
    return QString();
}

// The picture decoded at `target` (the file's own orientation) and shown at `shown`: a plain PNG
// is shrunk row by row, any other picture by its decoder. Null when it could not be read.
QImage decodeAt(QIODevice &source, const QByteArray &format, bool interlaced, const QSize &raw,
                const QSize &target, const QSize &shown, QImageIOHandler::Transformations turn, bool ownTurn,
                const Stop &stop, const QString &path)
{
    if (format == "png" && !interlaced && target != raw)
        return oriented(PngShrinkReader::read(source, target, [&stop] { return stop.any(); }), turn);
    // The estimate read the header again: the reader starts over on a fresh device.
    if (!source.seek(0)) {
        if (!stop.any())
            qWarning().noquote() << "picture unreadable:" << path << source.errorString();
        return QImage();
    }
    QImageReader decoder(&source, format);
    decoder.setAutoTransform(true);
    if (target != raw)
        decoder.setScaledSize(target);
    QImage image = decoder.read();
    if (ownTurn)
        image = oriented(image, turn);
    if (image.isNull() && !stop.any())
        qWarning().noquote() << "picture unreadable:" << path << decoder.errorString();
    else if (!image.isNull() && image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

Result read(const QString &path, const QSize &shown, const std::atomic<bool> *cancelled)
{
    QElapsedTimer timer;
    timer.start();
    Stop stop;
    stop.cancelled = cancelled;
    stop.deadline = QDeadlineTimer(kMaxDecodeMs);
    Result result;
    // A read that stops because the picture is no longer wanted is a cancel, not a bad file; one
    // that stops because its time is up is a picture too costly to show.
    const auto finish = [&]() {
        if (stop.isCancelled()) {
            qInfo().noquote() << "picture decode cancelled:" << path;
            Result none;
            none.status = Status::Cancelled;
            return none;
        }
        if (stop.isLate()) {
            logTooLarge(path, QStringLiteral("(decode stopped after %1 ms)").arg(timer.elapsed()));
            Result none;
            none.sourceSize = result.sourceSize;
            none.status = Status::TooLarge;
            return none;
        }
        return result;
    };
    // Where a step gave up: a stop is told as such, anything else as the step left the result.
    const auto givenUp = [&]() { return stop.any() ? finish() : result; };
    if (stop.any())
        return finish();
    StoppableFile file(path, stop);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!stop.any())
            qWarning().noquote() << "picture unreadable:" << path << file.errorString();
        return givenUp();
    }
    // By content, not by suffix: a picture saved under another format's suffix still shows. The
    // format is told from the first bytes alone; nothing else is read before it is known.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz") {
        result = readSvg(file, format, shown, path, stop);
        return finish();
    }
    Source source(&file);
    if (!prepare(source, file, reader, format, path, stop, result))
        return givenUp();
    reader.setAutoTransform(true);
    const QSize raw = reader.size();
    if (format.isEmpty() || !raw.isValid()) {
        if (!stop.any())
            qWarning().noquote() << "picture unreadable:" << path << reader.errorString();
        return givenUp();
    }
    bool ownTurn = false;
    const QImageIOHandler::Transformations turn = turnOf(reader, *source.device, format, &ownTurn);
    const bool quarter = turn & QImageIOHandler::TransformationRotate90;
    result.sourceSize = quarter ? raw.transposed() : raw;
    if (qint64(raw.width()) * raw.height() > kMaxSourcePixels) {
        logTooLarge(path, QStringLiteral("%1x%2").arg(raw.width()).arg(raw.height()));
        result.status = Status::TooLarge;
        return result;
    }
    const QSize shownTarget = targetSize(result.sourceSize, shown);
    // In the file's own orientation, as the decoder sees it.
    const QSize target = quarter ? shownTarget.transposed() : shownTarget;
    DecodeCost::Estimate cost = DecodeCost::estimate(*source.device, format, raw, target);
    cost.bytes = DecodeCost::sum(cost.bytes, source.png.chunkBytes());
    const QString refused = costRefusal(raw, format, cost);
    if (!refused.isEmpty()) {
        logTooLarge(path, refused);
        result.status = Status::TooLarge;
        return result;
    }
    BudgetShare share;
    if (!share.take(cost.bytes, stop))
        return finish();
    result.image = decodeAt(*source.device, format, cost.interlaced, raw, target, shownTarget, turn, ownTurn,
                            stop, path);
    if (stop.any())
        return finish();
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

namespace {

CancelFlag startRead(const QString &path, const QSize &shown, QObject *receiver,
                     std::function<void(const Result &)> done, const std::shared_ptr<Waitable> &waitable)
{
    CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> target(receiver);
    if (receiver)
        QObject::connect(receiver, &QObject::destroyed, [cancelled] { cancelled->store(true); });
    pool()->start([path, shown, target, done, cancelled, waitable] {
        const Result result = read(path, shown, cancelled.get());
        if (waitable)
            waitable->finish(result);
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

} // namespace

CancelFlag readLater(const QString &path, const QSize &shown, QObject *receiver,
                     std::function<void(const Result &)> done)
{
    return startRead(path, shown, receiver, std::move(done), nullptr);
}

std::shared_ptr<Waitable> readWaitable(const QString &path, const QSize &shown, QObject *receiver,
                                       std::function<void(const Result &)> done)
{
    auto waitable = std::make_shared<Waitable>();
    startRead(path, shown, receiver, std::move(done), waitable);
    return waitable;
}

CancelFlag readForView(const QString &path, const QSize &shown, QObject *receiver,
                       std::function<void(const Result &)> done)
{
    // Never at once, however small the header says the picture is: what it costs is known only
    // once the file has been looked into, and the window goes on meanwhile.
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
