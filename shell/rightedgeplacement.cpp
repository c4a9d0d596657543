/*
 * Works out window corners from one right-hand limit, the area's edge less the handle column, and
 * holds tops at or below the area's top. Base measures are scaled here, while the sizes passed in
 * are used as they come.
 */
#include "shell/rightedgeplacement.h"

#include "foundation/scale.h"

#include <QtGlobal>

namespace {

constexpr int kHandleWidth = 57;
constexpr int kHandleHeight = 54;
constexpr int kGap = 8;
constexpr int kHighAboveBottom = 820;

int rightEdge(const QRect &area)
{
    return area.x() + area.width() - RightEdgePlacement::handleColumnWidth();
}

} // namespace

QSize RightEdgePlacement::handleSize()
{
    return scaledSize(QSize(kHandleWidth, kHandleHeight));
}

int RightEdgePlacement::handleColumnWidth()
{
    return scaledInt(kHandleWidth) + scaledInt(kGap);
}

QPoint RightEdgePlacement::high(const QSize &window, const QRect &area)
{
    return QPoint(rightEdge(area) - window.width(),
                  area.y() + qMax(0, area.height() - scaledInt(kHighAboveBottom)));
}

QPoint RightEdgePlacement::bottom(const QSize &window, const QRect &area)
{
    return QPoint(rightEdge(area) - window.width(), area.y() + qMax(0, area.height() - window.height()));
}

QPoint RightEdgePlacement::under(const QSize &window, const QRect &above)
{
    // QRect::right() and bottom() name the last pixel inside, hence the + 1: `above` at x 100, 200
    // wide, ends at 299, so a window 50 wide starts at 250.
    return QPoint(above.right() + 1 - window.width(), above.bottom() + 1);
}

QPoint RightEdgePlacement::teamPanel(const QSize &panel, const QRect &area)
{
    const QPoint corner = bottom(panel, area);
    // Unscaled, in an area 800 high, the competition fills rows 0 to 489; a panel 400 high would
    // start at 400, so it moves left.
    const QRect competition(high(competitionSize(), area), competitionSize());
    if (competition.bottom() < corner.y())
        return corner;
    return QPoint(qMax(area.x(), competition.x() - scaledInt(kGap) - panel.width()), corner.y());
}

QSize RightEdgePlacement::competitionSize()
{
    return scaledSize(QSize(330, 490));
}
