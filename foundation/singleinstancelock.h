#pragma once

#include <QString>

#include <functional>
#include <memory>

class InstanceChannel;

// One running program per user. The owner holds an exclusive lock on a small file for as long as
// it runs, and listens beside it for second starts (InstanceChannel): a second start asks the
// running program to show its window. The file's first 4 bytes (little endian) carry the native
// id of the owner's edge-handle window, which a second start maps itself only where the running
// program does not answer.
//
// The kernel drops the lock when its holder exits, however it exits, so a killed instance leaves
// nothing that blocks the next start. The file lives in the user's runtime folder
// (XDG_RUNTIME_DIR) or, without one, in the temporary folder; its name carries the user id, so
// another user on the same PC (another teacher's session, a fast user switch) has an instance of
// their own.
class SingleInstanceLock
{
public:
    enum Outcome {
        Owner,       // this process holds the lock and runs
        SecondStart, // another instance runs; its edge handle was shown
        GaveUp,      // a restart waited for the old instance past the bound
        Failed,      // the lock could not be made (errorString() says why): nobody is known to run
    };

    explicit SingleInstanceLock(const QString &name = userKey(QStringLiteral("AnswerSystemObject")),
                                const QString &dir = defaultDir());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // name + "_" + the real user id of this process.
    static QString userKey(const QString &name);
    // XDG_RUNTIME_DIR when it is set, the temporary folder otherwise.
    static QString defaultDir();

    // A plain start. Only a lock held by another process means another instance runs; a lock
    // file that cannot be made or locked (a read-only temporary folder, a file of someone else)
    // is Failed: the caller says why, it does not take it for a running instance.
    Outcome start();
    // A restart: try every retryMs (the first try after retryMs) until the old instance is gone,
    // at most waitBoundMs.
    Outcome restart(int retryMs = 2000, int waitBoundMs = 60000);

    // Listens for second starts from now on (the owner only, with an event loop running); `show`
    // brings the program's window back. False where there is no channel (second starts then fall
    // back to the stored window id).
    bool listenForSecondStarts(std::function<void()> show);
    // The channel's socket: the lock file's path with ".socket".
    QString channelPath() const { return mPath + QStringLiteral(".socket"); }

    // Stores the window id for later second starts; false when this process is not the owner or
    // the file could not be written.
    bool writeWindowId(quint32 id);
    // The stored window id; 0 when nothing is stored or nothing can be read.
    quint32 readWindowId();
    bool isOwner() const { return mFd != -1; }
    // Lets go of the lock (also done when the object goes).
    void release();
    QString filePath() const { return mPath; }
    // Why the lock was not had, for Failed.
    QString errorString() const { return mError; }

private:
    // Opens the file, refusing one that is a link or belongs to someone else; -1 and the reason
    // on failure.
    int openFile(QString *error) const;
    // Opens the file and takes the lock without waiting; *busy when another process holds it.
    bool tryOwn(QString *error, bool *busy);

    QString mPath;
    int mFd = -1;
    QString mError;
    std::unique_ptr<InstanceChannel> mChannel;
};
