#include "platform/pdfview/pagezoom.h"

#include <algorithm>
#include <cmath>

namespace {

// Factors are products of the step: keep them from drifting by rounding errors so that
// stepping in and out again meets the bounds and 1 exactly.
double roundFactor(double factor)
{
    return std::round(factor * 1e6) / 1e6;
}

} // namespace

bool PageZoom::zoomIn(const QSizeF &pagePoints, const QSize &viewport, qreal devicePixelRatio)
{
    const double next = roundFactor(std::min(mFactor * kStep, kMaxFactor));
    if (next <= mFactor)
        return false;
    const QSize size = sizeFor(pagePoints, viewport, devicePixelRatio, next);
    if (qint64(size.width()) * size.height() > kMaxPixels)
        return false;
    mFactor = next;
    return true;
}

bool PageZoom::zoomOut()
{
    const double next = roundFactor(std::max(mFactor / kStep, kMinFactor));
    if (next >= mFactor)
        return false;
    mFactor = next;
    return true;
}

QSize PageZoom::targetSize(const QSizeF &pagePoints, const QSize &viewport, qreal devicePixelRatio) const
{
    QSize size = sizeFor(pagePoints, viewport, devicePixelRatio, mFactor);
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxPixels) {
        // A window grown since the last zoom step: shrink to the bound, keeping the shape.
        const double shrink = std::sqrt(double(kMaxPixels) / double(pixels));
        size = QSize(std::max(1, int(size.width() * shrink)), std::max(1, int(size.height() * shrink)));
    }
    return size;
}

QSize PageZoom::sizeFor(const QSizeF &pagePoints, const QSize &viewport, qreal devicePixelRatio,
                        double factor)
{
    if (pagePoints.width() <= 0 || pagePoints.height() <= 0)
        return QSize();
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const double roomW = std::max(1, viewport.width() - 2 * kMargin);
    const double roomH = std::max(1, viewport.height() - 2 * kMargin);
    const double fit = std::min(roomW / pagePoints.width(), roomH / pagePoints.height());
    const double scale = fit * factor * dpr;
    return QSize(std::max(1, int(std::lround(pagePoints.width() * scale))),
                 std::max(1, int(std::lround(pagePoints.height() * scale))));
}
