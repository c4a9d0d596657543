#include "station/activeruns.h"

ActiveRuns *ActiveRuns::instance()
{
    static ActiveRuns runs;
    return &runs;
}

void ActiveRuns::release()
{
    if (--mCount == 0)
        Q_EMIT all_ended();
}

ActiveRuns::Hold::Hold()
{
    instance()->take();
}

ActiveRuns::Hold::~Hold()
{
    instance()->release();
}

ActiveRuns::Running &ActiveRuns::Running::operator=(bool running)
{
    if (running == mRunning)
        return *this;
    mRunning = running;
    if (running)
        instance()->take();
    else
        instance()->release();
    return *this;
}
