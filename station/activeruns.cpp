#include "station/activeruns.h"

void ActiveRuns::release()
{
    if (--mCount == 0)
        Q_EMIT all_ended();
}

ActiveRuns::Hold::Hold(ActiveRuns &runs) : mRuns(runs)
{
    mRuns.take();
}

ActiveRuns::Hold::~Hold()
{
    mRuns.release();
}

ActiveRuns::Running &ActiveRuns::Running::operator=(bool running)
{
    if (running == mRunning)
        return *this;
    mRunning = running;
    if (running)
        mRuns.take();
    else
        mRuns.release();
    return *this;
}
