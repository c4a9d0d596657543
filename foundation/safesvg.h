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
// A document that is not well-formed XML, or passes a bound, is refused.
namespace SafeSvg {

// Largest document read, and largest text a compressed (svgz) one may inflate to.
constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
constexpr int kMaxDepth = 128;
constexpr int kMaxElements = 200'000;
// Largest picture embedded as data: (the renderer decodes it whole).
constexpr qint64 kMaxDataImagePixels = 16'000'000;

// The document with only what may be drawn; empty when refused (`why` then says why).
QByteArray clean(const QByteArray &document, QString *why = nullptr);

// A gzip-compressed document inflated, or nothing when it is damaged or would pass kMaxBytes.
QByteArray inflate(const QByteArray &compressed);

// Draws a cleaned document at the size `sizeFor` gives for the size the document declares for
// itself; a null image when the renderer refuses it. `ownSize`, when given, receives that size.
QImage render(const QByteArray &cleanDocument, const std::function<QSize(const QSize &)> &sizeFor,
              QSize *ownSize = nullptr);

} // namespace SafeSvg
