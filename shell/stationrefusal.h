#pragma once

#include "station/stationround.h"

class QWidget;

// The teacher's box for a card round that the station did not start: one text while the link is
// still coming up, one while it is down or the start frame did not go out. Every card feature
// shows its refusal through here.
class StationRefusal
{
public:
    // Shows the box for a refused start (modal: the caller's window may be gone when it returns);
    // false, showing nothing, for a round that started.
    static bool shown(QWidget *parent, StationRound::Start start);
};
