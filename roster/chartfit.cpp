/*
 * Boxes equally sized items and centres such a box in a widget. Neither function keeps state, so
 * one box from bounds() can serve transform() at each widget size.
 */
#include "roster/chartfit.h"

#include <algorithm>
#include <climits>

ChartFit::Bounds ChartFit::bounds(const QList<QPoint> &corners, const QSize &extent)
{
    Bounds b;
    if (corners.isEmpty())
        return b;
    b.minX = INT_MAX;
    b.maxX = INT_MIN;
    b.minY = INT_MAX;
    b.maxY = INT_MIN;
    for (const QPoint &c : corners) {
        b.minX = std::min(b.minX, c.x());
        b.maxX = std::max(b.maxX, c.x());
        b.minY = std::min(b.minY, c.y());
        b.maxY = std::max(b.maxY, c.y());
    }
    b.maxX += extent.width();
    b.maxY += extent.height();
    // Both edges count: corners at x 0 and 140 with extent 130 give maxX 270 and width 271.
    b.width = b.maxX - b.minX + 1;
    b.height = b.maxY - b.minY + 1;
    return b;
}

QTransform ChartFit::transform(const QSize &widget, const QPoint &origin, const QSize &content, double *scale)
{
    const int w = widget.width();
    const int h = widget.height();
    const int cw = content.width();
    const int ch = content.height();
    QTransform t;
    double factor = 1.0;
    // A point goes through the calls below in reverse: centred first, then scaled about the
    // widget's middle. Content 800 x 300 in a 400 x 300 widget gives min(0.5, 1) = 0.5.
    if (cw != 0 && ch != 0 && (w < cw || h < ch)) {
        factor = std::min(double(w) / cw, double(h) / ch);
        t.translate(w / 2, h / 2);
        t.scale(factor, factor);
        t.translate(-(w / 2), -(h / 2));
    }
    t.translate((w - cw) / 2 - origin.x(), (h - ch) / 2 - origin.y());
    if (scale)
        *scale = factor;
    return t;
}
