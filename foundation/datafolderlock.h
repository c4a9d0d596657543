#pragma once

#include <QString>

// The data folder's stores belong to one running program at a time: the program that writes them
// holds a lock on "answer.lock" in the data folder for as long as it runs.
//
// Why: a teacher's home (and so the data folder) may be shared by two PCs (a roaming home on a
// network disk). The single-instance lock is per PC; without this lock both programs would write
// the same stored results and send the same waiting ones. A whole-file lock (flock) is dropped by
// the kernel when its holder ends however it ends, and a network file system's client passes it
// to the server, so a program on the other PC sees it.
//
// A program that finds the lock held elsewhere tells the teacher once and its stores wait: they
// write nothing and send nothing stored until the lock is theirs (tried again on each write). A
// file system without locks is said once and the program goes on as the only writer.
class DataFolderLock
{
public:
    enum State {
        Held,          // this program holds it
        HeldElsewhere, // another program (on this PC or another) holds it
        NoLocks,       // the file system keeps no locks: nobody can be kept out
        NotMade,       // the lock file can be neither made nor opened (a folder that cannot be written)
    };

    static DataFolderLock *instance();
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes the lock unless it is held already (for the data folder in use) and says the state.
    // The teacher hears once per run that another program holds it, or that it cannot be had.
    State acquire();
    // acquire(), but a lock held elsewhere is tried again for up to waitMs before the teacher
    // hears of it: the program that held it may be ending (a restart of this program, a quick
    // start after a quit), which lets go of the lock only after its single-instance lock.
    State acquireWaiting(int waitMs);
    // Whether this program may write the data folder's stores: no other program holds the lock (a
    // lock file that cannot be made leaves the writes themselves to fail and say why).
    bool mayWrite() { return acquire() != HeldElsewhere; }
    // The lock file of the data folder in use.
    static QString filePath();
    // Lets go of it (done when the object goes).
    void release();

private:
    DataFolderLock() = default;
    void tell(State state);
    bool mQuiet = false;

    QString mPath;
    int mFd = -1;
    State mState = NotMade;
    bool mTold = false;
};
