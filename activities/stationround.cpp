#include "activities/stationround.h"

#include "station/r2208comunicator.h"

StationRound::~StationRound()
{
    if (mRunning)
        mStation.endQuestion();
}

bool StationRound::start()
{
    if (!(mStation.*mStart)())
        return false;
    mRunning = true;
    return true;
}

bool StationRound::end()
{
    mRunning = false;
    return mStation.endQuestion();
}
