#include "shell/rightedgeplacement.h"

#include "foundation/scale.h"

#include <QtGlobal>

namespace {

constexpr int kHandleWidth = 57;
constexpr int kHandleHeight = 54;
constexpr int kGap = 8;
constexpr int kHighAboveBottom = 820;

int rightEdge(const QSize &screen)
{
    return screen.width() - RightEdgePlacement::handleColumnWidth();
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

QPoint RightEdgePlacement::high(const QSize &window, const QSize &screen)
{
    return QPoint(rightEdge(screen) - window.width(), qMax(0, screen.height() - scaledInt(kHighAboveBottom)));
}

QPoint RightEdgePlacement::bottom(const QSize &window, const QSize &screen)
{
    return QPoint(rightEdge(screen) - window.width(), qMax(0, screen.height() - window.height()));
}

QPoint RightEdgePlacement::under(const QSize &window, const QRect &above)
{
    return QPoint(above.right() + 1 - window.width(), above.bottom() + 1);
}

QPoint RightEdgePlacement::teamPanel(const QSize &panel, const QSize &screen)
{
    const QPoint corner = bottom(panel, screen);
    const QRect competition(high(competitionSize(), screen), competitionSize());
    if (competition.bottom() < corner.y())
        return corner;
    return QPoint(qMax(0, competition.x() - scaledInt(kGap) - panel.width()), corner.y());
}

QSize RightEdgePlacement::competitionSize()
{
    return scaledSize(QSize(330, 490));
}
