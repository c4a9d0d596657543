#include "station/activeruns.h"

ActiveRuns *ActiveRuns::instance()
{
    static ActiveRuns runs;
    return &runs;
}

ActiveRuns::Hold::Hold()
{
    ++instance()->mCount;
}

ActiveRuns::Hold::~Hold()
{
    ActiveRuns *runs = instance();
    if (--runs->mCount == 0)
        Q_EMIT runs->all_ended();
}
