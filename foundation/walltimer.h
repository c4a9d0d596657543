#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// A timer whose periods end by the wall clock: the bell, the end of a lesson, a time of day. A
// QTimer counts elapsed time, so after the clock is stepped back (NTP, a dead battery put right)
// it would fire before its moment, and after a step forward long after it. This one sleeps for
// what is left of its period, never longer than the check interval at a time, and on each waking
// looks at the clock again: it never fires early, and follows a step forward within one check.
// It repeats: once a period has ended the next one starts from that moment.
class WallTimer : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // `clock` gives the wall clock's local time (tests move it).
    explicit WallTimer(Clock clock, QObject *parent = nullptr);

    void setInterval(int ms) { mInterval = ms; }
    int interval() const { return mInterval; }
    // Longest sleep between two looks at the clock (30 s).
    void setCheckInterval(int ms);

    // Starts a period of interval() from now by the clock.
    void start();
    void start(int ms);
    void stop();
    bool isActive() const { return mDue.isValid(); }
    // The moment by the clock the current period ends; invalid when stopped.
    QDateTime due() const { return mDue; }

Q_SIGNALS:
    void timeout();

private:
    void arm();
    void wake();

    Clock mClock;
    QTimer mSleep;
    QDateTime mDue;
    int mInterval = 0;
    int mCheckMs = 30000;
};
