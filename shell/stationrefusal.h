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
    // The box for a round that was under way when the link went: what it had taken by then
    // ("本次表决" and "表决": "数据基站连接已断开，本次表决已收到3人的表决").
    static void lostWhileRunning(QWidget *parent, const QString &round, int students, const QString &taken);
};
