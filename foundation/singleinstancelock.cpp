/*
 * Lets one instance per lock file run and helps a second start bring up the first one's window.
 * The owner holds a whole-file flock for as long as mFd is open; a separate byte lock guards the
 * window id kept at the start of the file. A start first tries to own the file, and if another
 * process has it, asks that one over the InstanceChannel to show itself, falling back on the
 * stored id. Writing the id and listening for second starts need ownership, so start or restart
 * must have returned Owner first.
 */
#include "foundation/singleinstancelock.h"

#include "foundation/instancechannel.h"
#include "platform/windowcontrol.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Both the length the owner gives the file and the range lockBytes covers; the window id takes the
// first 4 bytes.
constexpr int kFileSize = 10;

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A lock on the file's first bytes while the window id is read or written (open-file-description
// locks, independent of the whole-file lock the owner holds).
bool lockBytes(int fd, short type)
{
    // Zeroed because open-file-description locks require l_pid to be 0.
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = kFileSize;
    int rc;
    do {
        // Waits until no conflicting lock is left, and starts over when a signal interrupts the
        // wait. Read locks can be held together; a write lock shuts out both kinds.
        rc = ::fcntl(fd, F_OFD_SETLKW, &range);
    } while (rc == -1 && errno == EINTR);
    return rc == 0;
}

void unlockBytes(int fd)
{
    lockBytes(fd, F_UNLCK);
}

// A file shorter than 4 bytes gives 0, the same as a cleared one, so 0 means no window is known.
// The bytes are joined lowest first, matching writeWindowId on any machine's byte order.
quint32 readId(int fd)
{
    uchar bytes[4] = {};
    if (::pread(fd, bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        return 0;
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}
} // namespace

// The user's number keeps two users apart where they share a temporary folder: "app" becomes
// "app_1000" for user 1000.
QString SingleInstanceLock::userKey(const QString &name)
{
    return name + QLatin1Char('_') + QString::number(::getuid());
}

QString SingleInstanceLock::defaultDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

SingleInstanceLock::SingleInstanceLock(const QString &name, const QString &dir)
    : mPath(QDir(dir).filePath(name))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

int SingleInstanceLock::openFile(QString *error) const
{
    // O_CLOEXEC keeps the descriptor out of programs started from here; one that inherited it
    // would keep the flock alive after this process ended. O_NOFOLLOW makes the open fail when the
    // name is a symbolic link.
    const int fd =
        ::open(QFile::encodeName(mPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd == -1) {
        *error = mPath + QStringLiteral(": ") + lastError();
        return -1;
    }
    // In a shared temporary folder someone else could have put a file by our name there first.
    struct stat info;
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() || !S_ISREG(info.st_mode)) {
        *error = mPath + QStringLiteral(": not a file of this user");
        ::close(fd);
        return -1;
    }
    return fd;
}

// Takes the lock without waiting. Busy is set only when another holder is the reason; on other
// failures it stays false and error says why. An instance that already owns the file returns at
// once, so its stored window id is not cleared.
bool SingleInstanceLock::tryOwn(QString *error, bool *busy)
{
    *busy = false;
    if (mFd != -1)
        return true;
    const int fd = openFile(error);
    if (fd == -1)
        return false;
    // The system drops a flock when its holder ends, even by a crash, so a file left behind does
    // not block the next start. The error text is made before close, which could change errno.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *busy = errno == EWOULDBLOCK;
        *error = *busy ? QStringLiteral("another instance is running") : mPath + QStringLiteral(": ") + lastError();
        ::close(fd);
        return false;
    }
    // Nothing is stored until this instance's window exists.
    if (lockBytes(fd, F_WRLCK)) {
        // An id left by an earlier run would name a window that is gone. If clearing fails the
        // lock is still kept, with a warning.
        const char zeros[kFileSize] = {};
        if (::ftruncate(fd, kFileSize) != 0 || ::pwrite(fd, zeros, kFileSize, 0) != kFileSize)
            qWarning().noquote()
                << QStringLiteral("single instance: cannot clear %1: %2").arg(mPath, lastError());
        unlockBytes(fd);
    }
    mFd = fd;
    return true;
}

SingleInstanceLock::Outcome SingleInstanceLock::start()
{
    QString error;
    bool busy = false;
    if (tryOwn(&error, &busy)) {
        qInfo() << "create mem success";
        return Owner;
    }
    qInfo() << "create mem failed";
    // Only a lock another process holds means a running instance; anything else (a folder that
    // cannot be written, a foreign file) keeps this start from running and must be said, or the
    // teacher sees nothing at all.
    if (!busy) {
        mError = error;
        qWarning().noquote() << QStringLiteral("single instance lock not made: ") + error;
        return Failed;
    }
    qInfo().noquote() << QStringLiteral("not the owner: ") + error;
    // tryOwn closed its descriptor when it failed, so the file is opened again, this time only to
    // read the id. Even if that fails the outcome is SecondStart, because the other instance is
    // known to run.
    const int fd = openFile(&error);
    if (fd == -1) {
        qWarning().noquote() << QStringLiteral("attach mem failed: ") + error;
        return SecondStart;
    }
    qInfo() << "attach mem success";
    // The running program shows its window itself where it answers; the stored id may name a
    // window that is gone.
    const bool shown = InstanceChannel::askToShow(channelPath());
    qInfo().noquote() << (shown ? QStringLiteral("the running instance showed its window")
                                : QStringLiteral("the running instance did not answer"));
    if (lockBytes(fd, F_RDLCK)) {
        qInfo() << "lock mem success";
        const quint32 id = readId(fd);
        unlockBytes(fd);
        qInfo().noquote() << QStringLiteral("read hwnd: %1").arg(id, 0, 16);
        if (!shown)
            WindowControl::showWithoutActivating(id);
    } else {
        qWarning().noquote() << QStringLiteral("lock mem failed: ") + lastError();
    }
    ::close(fd);
    return SecondStart;
}

// Sleeps before the first try, to give the previous instance time to end, and tries at least once
// even with a bound of 0. With 200 and 1000 the tries come at about 200, 400, 600, 800 and 1000
// ms, and the last one gives up. An error other than a busy lock ends the wait at once.
SingleInstanceLock::Outcome SingleInstanceLock::restart(int retryMs, int waitBoundMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QThread::msleep(ulong(retryMs));
        QString error;
        bool busy = false;
        if (tryOwn(&error, &busy))
            return Owner;
        if (!busy) {
            mError = error;
            qWarning().noquote() << QStringLiteral("single instance lock not made: ") + error;
            return Failed;
        }
        if (waited.elapsed() >= waitBoundMs) {
            qWarning().noquote() << QStringLiteral(
                                        "restart: the previous instance is still running after %1 ms, "
                                        "giving up (%2)")
                                        .arg(waited.elapsed())
                                        .arg(error);
            return GaveUp;
        }
    }
}

bool SingleInstanceLock::writeWindowId(quint32 id)
{
    if (mFd == -1)
        return false;
    qInfo() << "attach mem success";
    if (!lockBytes(mFd, F_WRLCK))
        return false;
    qInfo() << "lock mem success";
    qInfo().noquote() << QStringLiteral("write hwnd: %1").arg(id, 0, 16);
    uchar bytes[4];
    // Lowest byte first: 0x01A2B3C4 is stored as C4 B3 A2 01.
    for (int i = 0; i < 4; ++i)
        bytes[i] = uchar(id >> (8 * i));
    const bool written = ::pwrite(mFd, bytes, sizeof bytes, 0) == ssize_t(sizeof bytes);
    unlockBytes(mFd);
    return written;
}

// 0 stands for not being the owner, a failed lock and no id stored alike.
quint32 SingleInstanceLock::readWindowId()
{
    if (mFd == -1 || !lockBytes(mFd, F_RDLCK))
        return 0;
    const quint32 id = readId(mFd);
    unlockBytes(mFd);
    return id;
}

// show is handed to the channel. If listening fails the channel is dropped and the instance still
// owns the lock; second starts then have only the stored id to go by.
bool SingleInstanceLock::listenForSecondStarts(std::function<void()> show)
{
    if (mFd == -1)
        return false;
    mChannel = std::make_unique<InstanceChannel>(channelPath());
    if (mChannel->listen(std::move(show)))
        return true;
    mChannel.reset();
    return false;
}

// Can be called more than once; the destructor calls it too. Closing the descriptor gives up the
// lock, while the file itself stays: if it were deleted, a process holding the old file and one
// making a new file of that name could both be owners.
void SingleInstanceLock::release()
{
    // The channel goes before the lock: the next owner finds no listener of ours.
    mChannel.reset();
    if (mFd == -1)
        return;
    ::close(mFd);
    mFd = -1;
}
