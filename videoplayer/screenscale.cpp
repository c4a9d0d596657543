/*
 * Scales design sizes by one shared factor, 1 until initScreenScaleRate() runs.
 */
#include "videoplayer/screenscale.h"

#include <QDebug>

float g_ScreenScaleRate = 1.0f;

void initScreenScaleRate(int screenWidth)
{
    g_ScreenScaleRate = float(screenWidth) / 1920.0f;
    qInfo() << "g_ScreenScaleRate:" << g_ScreenScaleRate;
}

int toScreenScale(int value)
{
    // At 1280 wide, 100 becomes 66.
    return int(float(value) * g_ScreenScaleRate);
}
