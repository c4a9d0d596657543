/*
 * Keeps one descriptor open on the lock file and tries a non-blocking exclusive flock on it;
 * closing the descriptor gives the lock up. For an unchanged path, acquire() returns Held and
 * NoLocks straight away, while NotMade and HeldElsewhere are tried again on each call.
 * acquireWaiting() repeats acquire() with tell() muted and reports a lock still held elsewhere at
 * the end.
 */
#include "foundation/datafolderlock.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"
#include "foundation/services.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DataFolderLock *DataFolderLock::instance()
{
    return Services::instanceOf<DataFolderLock>([] { return new DataFolderLock; });
}

DataFolderLock::~DataFolderLock()
{
    release();
}

QString DataFolderLock::filePath()
{
    return DataDir::instance()->path + QStringLiteral("/answer.lock");
}

void DataFolderLock::release()
{
    if (mFd != -1)
        ::close(mFd);
    mFd = -1;
    mState = NotMade;
}

DataFolderLock::State DataFolderLock::acquire()
{
    const QString path = filePath();
    // The state belongs to one path: when the data folder changes, the old lock is dropped and the
    // new folder starts from NotMade.
    if (path != mPath) {
        release();
        mPath = path;
    }
    if (mState == Held || mState == NoLocks)
        return mState;
    const QByteArray name = QFile::encodeName(path);
    // A descriptor left from a HeldElsewhere try is used again, so only the flock is repeated.
    if (mFd == -1) {
        QDir().mkpath(DataDir::instance()->path);
        // Open for reading only: a lock needs no more, and a file open for writing would keep
        // its disk from being remounted read-only.
        mFd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (mFd == -1) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            if (!mTold)
                qWarning().noquote() << QStringLiteral("data folder lock not made: ") + path +
                                            QStringLiteral(": ") + why;
            mState = NotMade;
            mTold = true;
            return mState;
        }
    }
    if (::flock(mFd, LOCK_EX | LOCK_NB) == 0) {
        if (mState == HeldElsewhere)
            qInfo().noquote() << QStringLiteral("data folder lock taken after the other program let it go: ") +
                                     path;
        mState = Held;
        return mState;
    }
    // Saved at once, since the close and the logging below may change errno.
    const int why = errno;
    const State state = why == EWOULDBLOCK ? HeldElsewhere : NoLocks;
    if (state == NoLocks) {
        ::close(mFd);
        mFd = -1;
    }
    // Logged only when the state changes, so that repeated tries do not fill the log.
    if (state != mState)
        qWarning().noquote() << (state == HeldElsewhere
                                     ? QStringLiteral("data folder in use by another program: ") + path
                                     : QStringLiteral("data folder keeps no locks: ") + path +
                                           QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(why)));
    mState = state;
    tell(state);
    return mState;
}

DataFolderLock::State DataFolderLock::acquireWaiting(int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    mQuiet = true;
    // Blocks the calling thread and may run over by about one sleep: with waitMs 250 it tries at
    // roughly 0, 100, 200 and 300 ms. With 0 it tries once.
    while (acquire() == HeldElsewhere && waited.elapsed() < waitMs)
        QThread::msleep(100);
    mQuiet = false;
    if (mState == HeldElsewhere)
        tell(mState);
    return mState;
}

void DataFolderLock::tell(State state)
{
    if (mQuiet)
        return;
    static bool toldElsewhere = false;
    static bool toldNoLocks = false;
    bool &told = state == HeldElsewhere ? toldElsewhere : toldNoLocks;
    // Without an application object the flag stays unset, so a later call can still show the
    // message.
    if (told || !QCoreApplication::instance())
        return;
    told = true;
    const QString folder = DataDir::instance()->path;
    const QString text =
        state == HeldElsewhere
            ? QStringLiteral("数据存储路径 %1 正由另一个运行中的本程序使用（可能在另一台电脑上）。\n"
                             "在它退出之前，本机不保存答题结果、也不上传等待中的结果，以免重复上传；"
                             "请在另一台电脑上退出程序。")
                  .arg(folder)
            : QStringLiteral("数据存储路径 %1 所在的磁盘不支持文件锁，无法发现另一台电脑上的本程序同时使用它；"
                             "请勿在两台电脑上同时使用同一数据存储路径。")
                  .arg(folder);
    // Shown from the event loop, so acquire() returns to its caller before the box appears.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text] { AutoTimeoutMessageBox::warnUntilClosed(QStringLiteral("警告"), text); });
}
