#include "foundation/safesvg.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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
QByteArray dataPicture(const QString &href)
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
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxDataImagePixels)
        return QByteArray();
    return bytes;
}

// What the first reading learns of the document's elements.
struct Outline
{
    // Elements by id: whether the element or anything inside it refers to something.
    QHash<QString, bool> refersById;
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
            if (!element.id.isEmpty())
                result.refersById[element.id] = result.refersById.value(element.id) || element.refers;
            if (element.refers && !open.isEmpty())
                open.last().refers = true;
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

} // namespace

QByteArray clean(const QByteArray &document, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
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
                    const QByteArray picture = dataPicture(value);
                    if (picture.isEmpty())
                        refused = true;
                    else
                        reference =
                            QStringLiteral("data:image;base64,") + QString::fromLatin1(picture.toBase64());
                } else if (value.startsWith(QLatin1Char('#')) && known.refersById.contains(value.mid(1)) &&
                           !known.refersById.value(value.mid(1))) {
                    reference = value;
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
              QSize *ownSize)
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
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

} // namespace SafeSvg
