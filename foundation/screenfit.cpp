#include "foundation/screenfit.h"

#include "foundation/scale.h"

#include <QtGlobal>

namespace {

// Design pixels the panel, its strip, their gap and the task bar's reserve under them need from
// top to bottom (640 + 130 + 5 + 40), with a little to spare.
constexpr int kPanelColumnHeight = 820;
// The height the layouts were drawn for.
constexpr int kDesignHeight = 1080;

} // namespace

namespace ScreenFit {

float heightRate(int availableHeight)
{
    if (availableHeight >= kDesignHeight)
        return float(double(availableHeight) / kDesignHeight);
    return qMin(1.0f, float(double(availableHeight) / kPanelColumnHeight));
}

float layoutRate(const QSize &available)
{
    return qMin(screenScaleRateForWidth(available.width()), heightRate(available.height()));
}

QRect fit(const QRect &window, const QRect &area)
{
    if (area.isEmpty())
        return window;
    QRect r(window.topLeft(), window.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

int clampY(int y, int height, const QRect &area)
{
    return qMax(area.top(), qMin(y, area.bottom() + 1 - height));
}

} // namespace ScreenFit
