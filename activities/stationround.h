#pragma once

class R2208Comunicator;

// A round that an activity runs on the answer cards as a question of the station: it starts with
// the question's start frame and ends with the end frame, and a round still running when its
// owner goes is ended then, so that the station does not keep collecting for nobody.
class StationRound
{
public:
    using StartFrame = bool (R2208Comunicator::*)();

    StationRound(R2208Comunicator &station, StartFrame start) : mStation(station), mStart(start) {}
    ~StationRound();
    StationRound(const StationRound &) = delete;
    StationRound &operator=(const StationRound &) = delete;

    // False, and nothing changes, when the start frame did not go out: a round the station never
    // began would collect nothing.
    bool start();
    // The round is over here whether or not the station heard the end (the link stops taking its
    // answers either way); returns whether the end frame went out.
    bool end();
    bool isRunning() const { return mRunning; }

private:
    R2208Comunicator &mStation;
    StartFrame mStart;
    bool mRunning = false;
};
