#include "foundation/safesvg.h"

#include "foundation/decodecost.h"
#include "foundation/pngstream.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtMath>

#include <climits>

#include <zlib.h>

namespace SafeSvg {

namespace {

const QString kXlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

bool isHref(const QXmlStreamAttribute &attribute)
{
    return attribute.name() == QLatin1String("href");
}

bool isId(const QXmlStreamAttribute &attribute)
{
    return attribute.qualifiedName() == QLatin1String("id") ||
           attribute.qualifiedName() == QLatin1String("xml:id");
}

// A data: picture the renderer may decode: its bytes when they are a PNG, JPEG, GIF or BMP of a
// bounded size, else nothing. The renderer reads what follows the last "base64," of the address.
QByteArray dataPicture(const QString &href, qint64 *pixels)
{
    const QString value = href.trimmed();
    if (!value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return QByteArray();
    const int at = value.lastIndexOf(QLatin1String("base64,"));
    if (at < 0)
        return QByteArray();
    QByteArray bytes = QByteArray::fromBase64(value.mid(at + 7).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "gif" && format != "bmp")
        return QByteArray();
    // A PNG is kept without its text, which the renderer would inflate and never draw.
    QByteArray withoutText;
    QBuffer pngBuffer(&withoutText);
    if (format == "png") {
        PngStream png(&buffer);
        if (!png.scan())
            return QByteArray();
        withoutText = png.readAll();
        pngBuffer.open(QIODevice::ReadOnly);
        reader.setDevice(&pngBuffer);
        reader.setFormat(format);
        bytes = withoutText;
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxDataImagePixels)
        return QByteArray();
    *pixels = qint64(size.width()) * size.height();
    return bytes;
}

// The shortest period of the dash patterns the text names (attributes, style attributes and
// style sheets alike), in the document's units; 0 when it names none. A list of odd length is
// drawn twice over, which does not change its shortest period by more than twice.
double finestDash(const QByteArray &document)
{
    static const QRegularExpression pattern(QStringLiteral("stroke-dasharray\\s*[:=]\\s*[\"']?([^\"';}>]*)"));
    static const QRegularExpression separator(QStringLiteral("[\\s,]+"));
    double finest = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(QString::fromUtf8(document));
    while (it.hasNext()) {
        double period = 0;
        for (const QString &part : it.next().captured(1).split(separator, Qt::SkipEmptyParts)) {
            static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]*\\.?[0-9]+(e[-+]?[0-9]+)?"));
            const QRegularExpressionMatch m = number.match(part);
            if (m.hasMatch())
                period += qAbs(m.captured(0).toDouble());
        }
        if (period > 0 && (finest == 0 || period < finest))
            finest = period;
    }
    return finest;
}

// What the first reading learns of the document's elements.
struct Outline
{
    // Elements by id: whether the element or anything inside it refers to something.
    QHash<QString, bool> refersById;
    // Elements by id: how many elements drawing it draws (itself and all inside it).
    QHash<QString, qint64> sizeById;
    QString error;
};

Outline outline(const QByteArray &document)
{
    Outline result;
    QXmlStreamReader reader(document);
    struct Open
    {
        QString id;
        bool refers = false;
        qint64 size = 1;
    };
    QVector<Open> open;
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() >= kMaxDepth) {
                result.error = QStringLiteral("elements nested too deep");
                return result;
            }
            if (++elements > kMaxElements) {
                result.error = QStringLiteral("too many elements");
                return result;
            }
            Open element;
            element.refers = reader.name() == QLatin1String("use");
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (isHref(attribute))
                    element.refers = true;
                else if (isId(attribute))
                    element.id = attribute.value().toString();
            }
            open.append(element);
            break;
        }
        case QXmlStreamReader::EndElement: {
            const Open element = open.takeLast();
            if (!element.id.isEmpty()) {
                result.refersById[element.id] = result.refersById.value(element.id) || element.refers;
                result.sizeById[element.id] = qMax(result.sizeById.value(element.id), element.size);
            }
            if (!open.isEmpty()) {
                open.last().refers = open.last().refers || element.refers;
                open.last().size += element.size;
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        result.error = reader.errorString();
    else if (elements == 0)
        result.error = QStringLiteral("no element");
    return result;
}

// What filling or stroking one shape costs: about its outline's length times the rows it spans,
// in pixels of the picture drawn (a single path of twenty thousand segments crossing the picture
// took over a minute to fill and stroke). `drawn` is the shape in the picture's pixels.
struct ShapeCost
{
    qint64 units = 0;
    // The rows of the picture it covers, stroke included.
    int top = 0;
    int bottom = -1;
};

ShapeCost shapeCost(const QPainterPath &drawn, const QPen &pen, const QTransform &transform, bool filled,
                    const QSize &size)
{
    double length = 0;
    QPointF last;
    for (int i = 0; i < drawn.elementCount(); ++i) {
        const QPainterPath::Element element = drawn.elementAt(i);
        const QPointF point(element.x, element.y);
        if (!element.isMoveTo())
            length += qAbs(point.x() - last.x()) + qAbs(point.y() - last.y());
        last = point;
    }
    const bool stroked = pen.style() != Qt::NoPen && pen.brush().style() != Qt::NoBrush;
    // A stroke's width in pixels: its outline runs along both sides and around every joint.
    const double width = stroked ? qMax(1.0, pen.widthF() * qSqrt(qAbs(transform.determinant()))) : 0;
    const QRectF box = drawn.controlPointRect().adjusted(-width, -width, width, width);
    const QRectF seen = box.intersected(QRectF(QPointF(0, 0), QSizeF(size)));
    ShapeCost cost;
    if (seen.isEmpty())
        return cost;
    cost.top = int(seen.top());
    cost.bottom = int(seen.bottom());
    const qint64 rows = qint64(seen.height()) + 1;
    const double outline = (filled ? length : 0) + (stroked ? 2 * length + drawn.elementCount() * width : 0);
    const qint64 units = outline >= 1e15 ? DecodeCost::kUnbounded : qint64(outline) + 1;
    cost.units = DecodeCost::product(units, rows);
    return cost;
}

// A polygon as the path it draws.
QPainterPath polygonPath(const QPointF *points, int count, QPaintEngine::PolygonDrawMode mode)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>(points, points + count)));
    if (mode != QPaintEngine::PolylineMode)
        path.closeSubpath();
    path.setFillRule(mode == QPaintEngine::OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    return path;
}

QVector<QPointF> pointsF(const QPoint *points, int count)
{
    QVector<QPointF> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(points[i]);
    return out;
}

// Works out what drawing a document will take without drawing it: the renderer draws onto this
// device, whose engine only adds up each shape's cost.
class CostEngine : public QPaintEngine
{
public:
    CostEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    qint64 cost = 0;
    qint64 segments = 0;
    QSize size;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            mTransform = state.transform();
        if (state.state() & DirtyPen)
            mPen = state.pen();
        if (state.state() & DirtyBrush)
            mBrush = state.brush();
    }
    void drawPath(const QPainterPath &path) override { add(path, mBrush.style() != Qt::NoBrush); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        add(polygonPath(points, count, mode), mode != PolylineMode && mBrush.style() != Qt::NoBrush);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        drawPolygon(pointsF(points, count).constData(), count, mode);
    }
    void drawPixmap(const QRectF &target, const QPixmap &, const QRectF &) override { addArea(target); }
    void drawImage(const QRectF &target, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        addArea(target);
    }
    void drawTiledPixmap(const QRectF &target, const QPixmap &, const QPointF &) override { addArea(target); }

private:
    void addArea(const QRectF &target)
    {
        const QRectF box = mTransform.mapRect(target);
        const QRectF seen = box.intersected(QRectF(QPointF(0, 0), QSizeF(size)));
        if (!seen.isEmpty())
            cost = DecodeCost::sum(cost,
                                   DecodeCost::product(qint64(box.width()) + 1, qint64(seen.height()) + 1));
    }
    void add(const QPainterPath &path, bool filled)
    {
        const QPainterPath drawn = mTransform.map(path);
        segments = DecodeCost::sum(segments, drawn.elementCount());
        cost = DecodeCost::sum(cost, shapeCost(drawn, mPen, mTransform, filled, size).units);
    }

    QTransform mTransform;
    QPen mPen;
    QBrush mBrush;
};

// A device of the picture's size whose engine passes each shape on to a painter of the picture,
// asking before each whether to go on: once the drawing is no longer wanted (the program quits,
// the picture is cancelled or its time is up) nothing more is drawn and the renderer returns at
// once. A shape under way is drawn to its end: the cost bound keeps any one shape short.
class DrawEngine : public QPaintEngine
{
public:
    DrawEngine(QImage *image, const std::function<bool()> &stopped)
        : QPaintEngine(QPaintEngine::AllFeatures), mImage(image), mStopped(stopped)
    {
    }

    bool wasStopped() const { return mWasStopped; }

    bool begin(QPaintDevice *) override { return mPainter.begin(mImage); }
    bool end() override { return mPainter.end(); }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            mPainter.setPen(state.pen());
        if (dirty & DirtyBrush)
            mPainter.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            mPainter.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyFont)
            mPainter.setFont(state.font());
        if (dirty & DirtyBackground)
            mPainter.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            mPainter.setBackgroundMode(state.backgroundMode());
        // Before the clip: a clip is set in the coordinates in use when it is set.
        if (dirty & DirtyTransform)
            mPainter.setTransform(state.transform());
        if (dirty & DirtyClipRegion)
            mPainter.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipPath)
            mPainter.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            mPainter.setClipping(state.isClipEnabled());
        if (dirty & DirtyHints) {
            mPainter.setRenderHints(mPainter.renderHints(), false);
            mPainter.setRenderHints(state.renderHints(), true);
        }
        if (dirty & DirtyCompositionMode)
            mPainter.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            mPainter.setOpacity(state.opacity());
    }
    void drawPath(const QPainterPath &path) override
    {
        if (goOn())
            mPainter.drawPath(path);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (!goOn())
            return;
        switch (mode) {
        case PolylineMode:
            mPainter.drawPolyline(points, count);
            break;
        case ConvexMode:
            mPainter.drawConvexPolygon(points, count);
            break;
        case OddEvenMode:
            mPainter.drawPolygon(points, count, Qt::OddEvenFill);
            break;
        case WindingMode:
            mPainter.drawPolygon(points, count, Qt::WindingFill);
            break;
        }
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        drawPolygon(pointsF(points, count).constData(), count, mode);
    }
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        if (goOn())
            mPainter.drawPixmap(target, pixmap, source);
    }
    void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        if (goOn())
            mPainter.drawImage(target, image, source, flags);
    }
    void drawTiledPixmap(const QRectF &target, const QPixmap &pixmap, const QPointF &offset) override
    {
        if (goOn())
            mPainter.drawTiledPixmap(target, pixmap, offset);
    }
    // Text as text, in its own font: drawn by the picture's painter as the renderer would have it.
    void drawTextItem(const QPointF &at, const QTextItem &text) override
    {
        if (!goOn())
            return;
        mPainter.save();
        mPainter.setFont(text.font());
        mPainter.setLayoutDirection(text.renderFlags() & QTextItem::RightToLeft ? Qt::RightToLeft
                                                                                : Qt::LeftToRight);
        mPainter.drawText(at, text.text());
        mPainter.restore();
    }

private:
    bool goOn()
    {
        if (!mWasStopped && mStopped && mStopped())
            mWasStopped = true;
        return !mWasStopped;
    }
    QImage *mImage;
    std::function<bool()> mStopped;
    bool mWasStopped = false;
    QPainter mPainter;
};

// A device of a given size and resolution for an engine of this file.
class EngineDevice : public QPaintDevice
{
public:
    EngineDevice(QPaintEngine *engine, const QSize &size, int dpiX, int dpiY)
        : mEngine(engine), mSize(size), mDpiX(dpiX), mDpiY(dpiY)
    {
    }
    QPaintEngine *paintEngine() const override { return mEngine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return mSize.width();
        case PdmHeight:
            return mSize.height();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return mDpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return mDpiY;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QPaintEngine *mEngine;
    QSize mSize;
    int mDpiX;
    int mDpiY;
};

} // namespace

QByteArray clean(const QByteArray &document, QString *why, Drawing *drawing)
{
    Drawing counted;
    const auto refuse = [why, drawing, &counted](const QString &reason) {
        if (why)
            *why = reason;
        if (drawing)
            *drawing = counted;
        return QByteArray();
    };
    if (document.size() > kMaxBytes)
        return refuse(QStringLiteral("document too large"));
    const Outline known = outline(document);
    if (!known.error.isEmpty())
        return refuse(known.error);

    QByteArray out;
    QXmlStreamWriter writer(&out);
    QXmlStreamReader reader(document);
    // Depth inside an element that is left out, 0 outside one.
    int skipping = 0;
    bool root = true;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (skipping > 0) {
            if (token == QXmlStreamReader::StartElement)
                ++skipping;
            else if (token == QXmlStreamReader::EndElement)
                --skipping;
            continue;
        }
        switch (token) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            const bool image = reader.name() == QLatin1String("image");
            const bool use = reader.name() == QLatin1String("use");
            QString reference; // kept: "#id" or a data: picture
            bool refused = false;
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (!isHref(attribute))
                    continue;
                const QString value = attribute.value().toString().trimmed();
                if (image) {
                    qint64 pixels = 0;
                    const QByteArray picture = dataPicture(value, &pixels);
                    if (picture.isEmpty()) {
                        refused = true;
                    } else {
                        reference =
                            QStringLiteral("data:image;base64,") + QString::fromLatin1(picture.toBase64());
                        counted.imagePixels += pixels;
                    }
                } else if (value.startsWith(QLatin1Char('#')) && known.refersById.contains(value.mid(1)) &&
                           !known.refersById.value(value.mid(1))) {
                    reference = value;
                    counted.drawnElements += known.sizeById.value(value.mid(1));
                } else {
                    refused = true;
                }
            }
            if (image && reference.isEmpty())
                refused = true;
            if ((image || use) && refused) {
                skipping = 1;
                break;
            }
            if (counted.imagePixels > kMaxDataImagePixels) {
                counted.overBudget = true;
                return refuse(QStringLiteral("embedded pictures too large together"));
            }
            if (++counted.drawnElements > kMaxDrawnElements) {
                counted.overBudget = true;
                return refuse(QStringLiteral("too many elements drawn"));
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            if (root) {
                writer.writeAttribute(QStringLiteral("xmlns:xlink"), kXlinkNamespace);
            }
            for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations()) {
                if (ns.prefix() == QLatin1String("xlink"))
                    continue;
                writer.writeAttribute(ns.prefix().isEmpty()
                                          ? QStringLiteral("xmlns")
                                          : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                      ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (!isHref(attribute))
                    writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            if (!reference.isEmpty() && !refused)
                writer.writeAttribute(QStringLiteral("xlink:href"), reference);
            root = false;
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            // DTD, entity references, processing instructions, comments: left out.
            break;
        }
    }
    if (reader.hasError())
        return refuse(reader.errorString());
    if (counted.imagePixels > kMaxDataImagePixels || counted.drawnElements > kMaxDrawnElements) {
        counted.overBudget = true;
        return refuse(QStringLiteral("drawing past its budget"));
    }
    counted.finestDash = finestDash(out);
    if (drawing)
        *drawing = counted;
    return out;
}

QByteArray inflate(const QByteArray &compressed)
{
    z_stream stream = {};
    // 16 + 15: a gzip wrapper, the largest window.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return QByteArray();
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(chunk, int(sizeof chunk - stream.avail_out));
        if (out.size() > kMaxBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break; // cut short
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

QImage render(const QByteArray &cleanDocument, const std::function<QSize(const QSize &)> &sizeFor,
              QSize *ownSize, QString *why, const std::function<bool()> &stopped)
{
    QSvgRenderer renderer;
    if (cleanDocument.isEmpty() || !renderer.load(cleanDocument) || !renderer.isValid())
        return QImage();
    QSize own = renderer.defaultSize();
    if (own.isEmpty())
        own = renderer.viewBoxF().size().toSize();
    if (own.isEmpty())
        return QImage();
    if (ownSize)
        *ownSize = own;
    const QSize target = sizeFor(own);
    // Each dash is drawn as a path of its own: a pattern far below a pixel is millions of them.
    const double scale = qMin(double(target.width()) / own.width(), double(target.height()) / own.height());
    const double dash = finestDash(cleanDocument);
    if (dash > 0 && dash * scale < kMinDashPixels) {
        if (why)
            *why = QStringLiteral("dash pattern finer than a pixel");
        return QImage();
    }
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    const auto stop = [&stopped, why] {
        if (!stopped || !stopped())
            return false;
        if (why)
            *why = QStringLiteral("drawing stopped");
        return true;
    };
    if (image.isNull() || stop())
        return QImage();
    CostEngine counter;
    counter.size = target;
    {
        EngineDevice device(&counter, target, image.logicalDpiX(), image.logicalDpiY());
        QPainter dryRun(&device);
        renderer.render(&dryRun);
    }
    if (counter.cost > kMaxDrawCost || counter.segments > kMaxDrawnSegments) {
        if (why)
            *why = QStringLiteral("drawing too costly (%1 segments, cost %2)")
                       .arg(counter.segments)
                       .arg(counter.cost);
        return QImage();
    }
    if (stop())
        return QImage();
    image.fill(Qt::transparent);
    DrawEngine drawer(&image, stopped);
    {
        EngineDevice device(&drawer, target, image.logicalDpiX(), image.logicalDpiY());
        QPainter painter(&device);
        renderer.render(&painter);
    }
    if (drawer.wasStopped()) {
        if (why)
            *why = QStringLiteral("drawing stopped");
        return QImage();
    }
    return image;
}

} // namespace SafeSvg
