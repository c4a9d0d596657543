#pragma once

class PlatMgr;
class PlatformArea;
class QReplyTimeout;
class QTimer;

// Keeps the platform's session alive while a teacher is logged in: a heartbeat request every
// period (300 s), whose answer goes out through PlatMgr::heartbeat_result. PlatMgr holds it,
// starts it at a login and stops it when the session ends.
class SessionHeartbeat
{
public:
    // The timer is the client's child ("keepSessionTimer"), stopped.
    SessionHeartbeat(PlatMgr &client, PlatformArea &area);

    // Starts the period anew.
    void start();
    void stop();
    void setInterval(int ms);
    // Sends one heartbeat now.
    void beat();

private:
    void onBeatFinished(QReplyTimeout *guard);

    PlatMgr &mClient;
    PlatformArea &mArea;
    QTimer *mTimer;
};
