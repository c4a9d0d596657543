#include "platform/soundmonitor.h"

namespace {

// The live monitor: below the services, so it keeps its own slot, emptied when it goes.
SoundMonitor *&liveMonitor()
{
    static SoundMonitor *monitor = nullptr;
    return monitor;
}

} // namespace

SoundMonitor *SoundMonitor::instance()
{
    SoundMonitor *&monitor = liveMonitor();
    if (!monitor)
        monitor = new SoundMonitor;
    return monitor;
}

SoundMonitor::~SoundMonitor()
{
    if (liveMonitor() == this)
        liveMonitor() = nullptr;
}
