#pragma once

#include <QObject>

// The card runs running on this PC: a quick question, a class test, a vote, an attendance run, a
// group contest, each from the start that went out to the station until the run ends (a class
// test from its first question's start until its last question finished or the test closed).
// What would end the program under them (an update's hand-over to the installer) waits until none
// runs: their answers live in the program until the run ends. A window that could start a run,
// or a feature's object kept for later, is no run. The station link keeps them
// (R2208Comunicator::runs()): every card run goes out through it.
class ActiveRuns : public QObject
{
    Q_OBJECT
public:
    ActiveRuns() = default;
    int count() const { return mCount; }

    // Held by a run for as long as it runs.
    class Hold
    {
    public:
        explicit Hold(ActiveRuns &runs);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        ActiveRuns &mRuns;
    };

    // A run's "is running" state, kept where the run starts and ends: counted while true.
    class Running
    {
    public:
        explicit Running(ActiveRuns &runs) : mRuns(runs) {}
        ~Running() { *this = false; }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;
        Running &operator=(bool running);
        operator bool() const { return mRunning; }

    private:
        ActiveRuns &mRuns;
        bool mRunning = false;
    };

Q_SIGNALS:
    // The last running run ended.
    void all_ended();

private:
    void take() { ++mCount; }
    void release();

    int mCount = 0;
};
