#pragma once

#include <QObject>

// The card runs open on this PC: a quick question, a class test, a vote, an attendance run, a
// group contest, each from the moment its round exists (its window opens) until it goes. What
// would end the program under them (an update's hand-over to the installer) waits until none is
// open: their answers live in the program until the teacher sends or closes them.
class ActiveRuns : public QObject
{
    Q_OBJECT
public:
    static ActiveRuns *instance();
    int count() const { return mCount; }

    // Held by a run while it is open.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

Q_SIGNALS:
    // The last open run went.
    void all_ended();

private:
    int mCount = 0;
};
