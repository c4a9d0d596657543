#include "activities/pielayout.h"

#include "activities/pieitem.h"

#include <QtMath>

#include <cmath>

namespace {

constexpr double kPieDegToRad = 0.017453292519943295;
// Texts stand this far from the leader's end and may run this wide (unscaled, as the chart
// was drawn).
constexpr int kPieTextGap = 5;
constexpr int kPieTextHalfHeight = 20;
constexpr int kPieTextReach = 500;
constexpr int kPieLeaderTail = 10;

} // namespace

QRect PieLayout::pieRect(const QSize &size)
{
    const int side = qMin(size.width(), size.height());
    const int inset = side / 5;
    return QRect((size.width() - side) / 2 + inset, (size.height() - side) / 2 + inset, side - 2 * inset,
                 side - 2 * inset);
}

QList<PieLayout::Slice> PieLayout::layout(const QSize &size, const QList<PieItem *> &items,
                                          const Metrics &metrics)
{
    QList<Slice> slices;
    int total = 0;
    for (const PieItem *item : items)
        total += qMax(0, item->value);
    if (items.isEmpty() || total == 0)
        return slices;

    const QRect pie = pieRect(size);
    const int r = pie.width() / 2;
    const QPoint centre = pie.center();
    const double cx = centre.x();
    const double cy = centre.y();
    const double outer = 1.1 * r;

    int start = 90;
    QRect previous; // empty: overlaps nothing
    for (int i = 0; i < items.size(); ++i) {
        const PieItem *item = items.at(i);
        if (item->value <= 0)
            continue;
        Slice s;
        s.item = i;
        const int span = item->value * 360 / total;
        s.startAngle = start;
        // The last slice runs round to twelve o'clock, so that the truncated spans leave no gap.
        s.spanAngle = i == items.size() - 1 ? -(start + 270) : -span;

        const double mid = (start - span * 0.5) * kPieDegToRad;
        s.rim = QPoint(int(cx + r * std::cos(mid)), int(cy - r * std::sin(mid)));
        s.elbow = QPoint(int(cx + outer * std::cos(mid)), int(cy - outer * std::sin(mid)));
        s.right = s.elbow.x() - s.rim.x() >= 0;

        if (s.right) {
            s.end = QPoint(s.elbow.x() + kPieLeaderTail, s.elbow.y());
            const QRect candidate(s.elbow.x(), s.elbow.y() - metrics.boxLift, metrics.boxWidth,
                                  metrics.boxHeight);
            if (candidate.intersects(previous)) {
                s.end.setY(s.elbow.y() + (previous.bottom() - candidate.top()));
                const double d = std::abs(cy - s.end.y());
                if (outer > d)
                    s.end.setX(int(cx + std::sqrt(outer * outer - d * d)));
                s.bent = false;
            }
            s.labelFlags = Qt::AlignLeft | Qt::AlignVCenter;
            s.labelRect = QRect(QPoint(s.end.x() + kPieTextGap, s.end.y() - kPieTextHalfHeight),
                                QPoint(s.end.x() + kPieTextReach, s.end.y() + kPieTextHalfHeight));
            s.labelBox = metrics.label(s.labelRect, s.labelFlags, item->label);
            s.valueFlags = Qt::AlignLeft | Qt::AlignVCenter;
            s.valueRect =
                QRect(s.labelBox.topRight(), QPoint(s.labelBox.right() + kPieTextReach, s.labelBox.bottom()));
            s.valueBox = metrics.value(s.valueRect, s.valueFlags, QString::number(item->value));
            previous = s.labelBox;
        } else {
            s.end = QPoint(s.elbow.x() - kPieLeaderTail, s.elbow.y());
            const QRect candidate(s.elbow.x() - metrics.boxWidth, s.elbow.y() - metrics.boxLift,
                                  metrics.boxWidth, metrics.boxHeight);
            if (candidate.intersects(previous)) {
                s.end.setY(s.elbow.y() - (candidate.bottom() - previous.top()));
                const double d = std::abs(cy - s.end.y());
                if (outer > d)
                    s.end.setX(int(cx - std::sqrt(outer * outer - d * d)));
                s.bent = false;
            }
            s.valueFlags = Qt::AlignRight | Qt::AlignVCenter;
            s.valueRect = QRect(QPoint(s.end.x() - kPieTextReach, s.end.y() - kPieTextHalfHeight),
                                QPoint(s.end.x() - kPieTextGap, s.end.y() + kPieTextHalfHeight));
            s.valueBox = metrics.value(s.valueRect, s.valueFlags, QString::number(item->value));
            s.labelFlags = Qt::AlignRight | Qt::AlignVCenter;
            s.labelRect =
                QRect(QPoint(s.valueBox.left() - kPieTextReach, s.valueBox.top()), s.valueBox.bottomLeft());
            s.labelBox = metrics.label(s.labelRect, s.labelFlags, item->label);
            previous = s.valueBox;
        }
        slices << s;
        start -= span;
    }
    return slices;
}
