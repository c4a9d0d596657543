#include "platform/soundmonitor.h"

SoundMonitor *SoundMonitor::instance()
{
    static SoundMonitor *monitor = new SoundMonitor;
    return monitor;
}
