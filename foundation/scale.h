#pragma once

#include <QRect>
#include <QSize>

// Layouts are drawn for a 1920 x 1080 screen and scaled by g_ScreenScaleRate (fitting the available
// height as well as the width); g_ScaleRate is
// the screen's DPI over 96. Both are single precision on purpose: the sizes every window was
// designed with come out of float arithmetic (0.9f * 40 is 36, where double would give 35).
extern float g_ScaleRate;
extern float g_ScreenScaleRate;

// Reads the screen the panel is on (its available area); at start-up and after the screen changes.
void initScaleRates();
// The same from given figures: the width's rate alone, or the rate fitting an available area.
void setScaleRates(qreal dpiX, int screenWidth);
void setScaleRates(qreal dpiX, const QSize &available);
float screenScaleRateForWidth(int screenWidth);

int scaledInt(int v);
QSize scaledSize(const QSize &s);
QRect scaledRect(const QRect &r);
int scaledFontPixelSize(int px);
int scaledFontPointSize(int pt);

// For a window drawn at a fixed design size: while it lives, the layout rate is lowered, where
// needed, so that `designSize` scaled fits within `available` (a window built in its scope is laid
// out no larger than the screen); the rate before is restored at the end.
class LayoutRateFit
{
public:
    LayoutRateFit(const QSize &designSize, const QSize &available);
    ~LayoutRateFit();
    LayoutRateFit(const LayoutRateFit &) = delete;
    LayoutRateFit &operator=(const LayoutRateFit &) = delete;

private:
    float mSaved;
};
