#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QTransform>

// The maths of a seat chart drawn in its own coordinates inside a widget: how far the chart
// reaches, and the transform that centres it in the widget, shrunk evenly when it does not fit.
class ChartFit
{
public:
    struct Bounds
    {
        int minX = 0;
        int maxX = 0;
        int minY = 0;
        int maxY = 0;
        int width = 0;
        int height = 0;
    };

    // The bounds of items with these top-left corners, each `extent` large. No items: all zero,
    // so that the painting's offsets stay finite.
    static Bounds bounds(const QList<QPoint> &corners, const QSize &extent);

    // The content-to-widget transform of a chart of `content` size whose top-left corner is at
    // `origin`; `scale` (when given) gets how far it is shrunk (1 when it fits).
    static QTransform transform(const QSize &widget, const QPoint &origin, const QSize &content,
                                double *scale = nullptr);
};
