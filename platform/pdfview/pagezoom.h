#pragma once

#include <QSize>
#include <QSizeF>

// The zoom of the PDF page view. Zoom 1 fits the whole page into the view with a small margin
// round it, which on the classroom's maximised window is the page as large as it goes while
// still whole; each step multiplies or divides by `kStep` within [`kMinFactor`, `kMaxFactor`].
// A page is never rendered larger than `kMaxPixels` device pixels, so a large page at a high
// zoom cannot take hundreds of megabytes: zooming in stops there.
class PageZoom
{
public:
    static constexpr double kStep = 1.25;
    static constexpr double kMinFactor = 0.25;
    static constexpr double kMaxFactor = 4.0;
    static constexpr qint64 kMaxPixels = 16 * 1000 * 1000;
    static constexpr int kMargin = 8; // logical pixels round a fitted page

    double factor() const { return mFactor; }

    // One step in or out; false (and no change) at a bound, or when the page would grow past
    // `kMaxPixels` in the given viewport.
    bool zoomIn(const QSizeF &pagePoints, const QSize &viewport, qreal devicePixelRatio);
    bool zoomOut();

    // The size in device pixels at which to render a page of that size (in points) for a
    // viewport of that logical size: fitted, times the factor, times the device pixel ratio,
    // at least 1 x 1 and within `kMaxPixels`. Empty for an empty page.
    QSize targetSize(const QSizeF &pagePoints, const QSize &viewport, qreal devicePixelRatio) const;

private:
    static QSize sizeFor(const QSizeF &pagePoints, const QSize &viewport, qreal devicePixelRatio,
                         double factor);

    double mFactor = 1.0;
};
