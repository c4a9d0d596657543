/*
 * Keeps two global rates, for DPI and for layout, and turns design sizes into screen sizes with
 * them. Conversions read the rates when called, so sizes computed earlier do not follow a later
 * change. A scoped guard can lower the layout rate for a while.
 */
#include "foundation/scale.h"

#include "foundation/screenfit.h"
#include "foundation/screenplacement.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

float g_ScaleRate = 1.0f;
float g_ScreenScaleRate = 1.0f;

float screenScaleRateForWidth(int width)
{
    // Bounds are inclusive: 1024 gives 0.75, 1025 gives 0.9.
    if (width <= 800)
        return 0.588f;
    if (width <= 1024)
        return 0.75f;
    if (width <= 1680)
        return 0.9f;
    return float(double(width) / 1920.0);
}

void setScaleRates(qreal dpiX, int screenWidth)
{
    g_ScaleRate = float(dpiX / 96.0);
    g_ScreenScaleRate = screenScaleRateForWidth(screenWidth);
}

void setScaleRates(qreal dpiX, const QSize &available)
{
    g_ScaleRate = float(dpiX / 96.0);
    g_ScreenScaleRate = ScreenFit::layoutRate(available);
}

void initScaleRates()
{
    QScreen *screen = ScreenPlacement::currentScreen();
    const qreal dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    const QRect rect = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    qInfo().nospace() << "dpiX: " << dpiX;
    qInfo().nospace() << "screen rect: " << rect;
    setScaleRates(dpiX, rect.size());
    qInfo().nospace() << "g_ScaleRate: " << g_ScaleRate;
    qInfo().nospace() << "g_ScreenScaleRate: " << g_ScreenScaleRate;
}

int scaledInt(int v)
{
    return int(float(v) * g_ScreenScaleRate);
}

QSize scaledSize(const QSize &s)
{
    return QSize(scaledInt(s.width()), scaledInt(s.height()));
}

QRect scaledRect(const QRect &r)
{
    // Each part is truncated on its own: at 0.75, x 1 and width 1 both become 0.
    return QRect(scaledInt(r.x()), scaledInt(r.y()), scaledInt(r.width()), scaledInt(r.height()));
}

int scaledFontPixelSize(int px)
{
    return int(float(px) * g_ScreenScaleRate) + 1;
}

int scaledFontPointSize(int pt)
{
    // Points already grow with DPI, so that rate is divided out: 12 at rates 0.9 and 1.25 gives
    // 8.64, cut to 8, plus 1 is 9.
    return int(float(pt) * g_ScreenScaleRate / g_ScaleRate) + 1;
}

LayoutRateFit::LayoutRateFit(const QSize &designSize, const QSize &available) : mSaved(g_ScreenScaleRate)
{
    // Also keeps the divisions below from dividing by zero.
    if (designSize.isEmpty() || available.isEmpty())
        return;
    const float fit = qMin(float(available.width()) / float(designSize.width()),
                           float(available.height()) / float(designSize.height()));
    g_ScreenScaleRate = qMin(g_ScreenScaleRate, fit);
}

LayoutRateFit::~LayoutRateFit()
{
    // Overwrites any rate set meanwhile, so nested guards must end in reverse order.
    g_ScreenScaleRate = mSaved;
}
