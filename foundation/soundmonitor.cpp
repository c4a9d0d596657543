#include "foundation/soundmonitor.h"

#include "foundation/services.h"

SoundMonitor *SoundMonitor::instance()
{
    return Services::instanceOf<SoundMonitor>([] { return new SoundMonitor; });
}
