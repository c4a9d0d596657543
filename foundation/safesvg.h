#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// SVG pictures from outside (the phone, the platform) drawn without reaching outside them. The
// renderer would follow every reference a document names: an <image> may point at any file of
// the machine, or at the document itself (which recursed until the stack ran out), a <use> or a
// gradient may point back at an element that holds it. So a document is first copied through a
// plain stream reader, keeping only what stays inside it:
// - an <image> only with a data: picture (PNG, JPEG, GIF or BMP by its content, of a bounded
//   size); any other <image> is left out;
// - a reference within the document ("#id") only to an element that refers to nothing itself,
//   so no chain, cycle or fan-out of references is left;
// - no DTD, entity, processing instruction or comment; elements nested at most kMaxDepth deep
//   and at most kMaxElements of them.
// - a drawing within a budget: its elements with what its <use>s draw again at most
//   kMaxDrawnElements, its data: pictures together at most kMaxDataImagePixels, and no dash
//   pattern far finer than a pixel at the size it is drawn (each dash is a path of its own).
// What the drawing will take is counted before a pixel is drawn: the renderer first draws onto a
// device that only adds up each shape's cost (render()).
// A document that is not well-formed XML, or passes a bound, is refused.
namespace SafeSvg {

// Largest document read, and largest text a compressed (svgz) one may inflate to.
constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
constexpr int kMaxDepth = 128;
constexpr int kMaxElements = 200'000;
// Most pixels of the pictures embedded as data:, together (the renderer decodes each whole).
constexpr qint64 kMaxDataImagePixels = 16'000'000;
// Most elements drawn, counting each <use> as the elements it draws.
constexpr qint64 kMaxDrawnElements = 400'000;
// Shortest dash period drawn, in pixels of the picture drawn.
constexpr double kMinDashPixels = 0.5;
// Most drawing work, counted before drawing: each shape's outline length times the rows it
// spans, in pixels of the picture drawn (about two seconds of drawing at most), and most path
// segments drawn.
constexpr qint64 kMaxDrawCost = 200'000'000;
constexpr qint64 kMaxDrawnSegments = 2'000'000;

// What a cleaned document will draw.
struct Drawing
{
    qint64 imagePixels = 0;
    qint64 drawnElements = 0;
    // The shortest dash period named, in the document's units; 0 when none.
    double finestDash = 0;
    // Refused for its cost rather than its content.
    bool overBudget = false;
};

// The document with only what may be drawn; empty when refused (`why` then says why). `drawing`,
// when given, receives what it will draw.
QByteArray clean(const QByteArray &document, QString *why = nullptr, Drawing *drawing = nullptr);

// A gzip-compressed document inflated, or nothing when it is damaged or would pass kMaxBytes.
QByteArray inflate(const QByteArray &compressed);

// Draws a cleaned document at the size `sizeFor` gives for the size the document declares for
// itself; a null image when the renderer refuses it, or when a dash pattern of the document would
// be finer than kMinDashPixels at that size or its drawing would cost more than kMaxDrawCost
// (`why` then says so). `ownSize`, when given, receives the document's size. `stopped`, when
// given, is asked before each shape is drawn and between the bands of a costly one (a fiftieth of
// a second of drawing at most): once it says yes nothing more is drawn and the result is a null
// image, `why` saying "drawing stopped".
QImage render(const QByteArray &cleanDocument, const std::function<QSize(const QSize &)> &sizeFor,
              QSize *ownSize = nullptr, QString *why = nullptr,
              const std::function<bool()> &stopped = nullptr);

} // namespace SafeSvg
