#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// PDF documents written with QPdfWriter for the viewer's tests and benchmarks. Page n (counted
// from 1) carries its number in large type, lines of text, and a band in a colour of its own,
// by which a picture of the screen tells which page is shown.
namespace SamplePdf {

// Writes an A4 document of that many pages; false (with the reason) when it cannot.
bool write(const QString &path, int pages, QString *error = nullptr);

// The band colour of page n (from 1); the first twelve are told apart by pageShownIn.
QColor bandColour(int page);

// The page among 1..pages whose band covers most of the image, or 0 when no band shows.
int pageShownIn(const QImage &image, int pages);

// An A4 page of one 60000 x 60000 JBIG2 picture of junk, under 1 KB: the renderer takes the best
// part of a minute over it and cannot be stopped before its end; false when it cannot be written.
bool writeSlowPage(const QString &path);

} // namespace SamplePdf
