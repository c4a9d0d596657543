#include "updater/updatethread.h"

#include "updater/disksync.h"
#include "updater/installbackup.h"
#include "updater/installpaths.h"
#include "updater/runlock.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

bool UpdateThread::pathExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

UpdateThread::UpdateThread(QObject *parent) : QThread(parent), mBackupDir(defaultBackupDir()) {}

UpdateThread::~UpdateThread()
{
    // The installation must not be left half written: a running worker is waited for.
    wait();
}

QString UpdateThread::defaultBackupDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backup");
}

void UpdateThread::run()
{
    emit actionChanged(QStringLiteral("正在准备升级文件"));
    emit progressChanged(5);
    mSpentBackup.clear();
    mFailure = int(Failure::None);
    const bool ok = install();
    if (!ok)
        noteFailure(Failure::Other);
    emit updateFinished(ok);
    // The backup of a final update goes after the result is told (and after the update's lock
    // is let go): removing it frees the files the update replaced, which on a busy disk can take
    // longer than the update. The thread, and so the program's exit, still waits for it.
    if (!mSpentBackup.isEmpty())
        removeBackup(mSpentBackup);
}

bool UpdateThread::archiveIsPrivate(const QString &path, QString *why)
{
    // What lies in a folder that others can write (the shared temporary folder), or is itself
    // writable by others, could be changed between the program's check and the unpacking.
    struct stat folder
    {
    };
    const QString folderPath = QFileInfo(path).absolutePath();
    if (::stat(QFile::encodeName(folderPath).constData(), &folder) != 0 ||
        (folder.st_uid != ::geteuid() && folder.st_uid != 0) || (folder.st_mode & (S_IWGRP | S_IWOTH))) {
        *why = QStringLiteral("others can write its folder %1").arg(folderPath);
        return false;
    }
    struct stat file
    {
    };
    // A missing archive fails at its opening, as any unreadable one.
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0) {
        *why = QStringLiteral("it cannot be looked at: ") + QString::fromLocal8Bit(std::strerror(errno));
        return errno == ENOENT;
    }
    if (!S_ISREG(file.st_mode)) {
        *why = QStringLiteral("it is no regular file");
        return false;
    }
    if (file.st_uid != ::geteuid() || (file.st_mode & (S_IWGRP | S_IWOTH))) {
        *why = QStringLiteral("another account owns it or can write it");
        return false;
    }
    return true;
}

bool UpdateThread::install()
{
    mTouched = false;
    mRoot = QFileInfo(mInstallDir).canonicalFilePath();
    if (mRoot.isEmpty() || !QFileInfo(mRoot).isDir()) {
        qDebug() << "update failed, no installation folder" << mInstallDir;
        return false;
    }
    QDir().mkpath(InstallPaths::installerFolder(mRoot));
    RunLock lock(InstallPaths::lockFile(mRoot));
    const RunLock::Result locked = lock.tryAcquire();
    if (locked != RunLock::Acquired) {
        qDebug() << (locked == RunLock::Held ? "update failed, another update of the installation is running"
                                             : "update failed, cannot take the update lock")
                 << lock.path();
        return false;
    }
    // Whatever a run that died left behind is undone before this run makes its own backup.
    recoverLocked();

    QString why;
    if (!archiveIsPrivate(mZipPath, &why)) {
        qDebug().noquote() << "update failed, the archive is refused:" << mZipPath << why;
        return false;
    }
    const InstallBackup::Access access = backupAccess();
    if (!InstallBackup::prepareFolder(backupFolder(), &why, access) ||
        (mBackupPath = InstallBackup::createFolder(backupFolder(), backupTag(), &why, access)).isEmpty()) {
        noteFailure(failureOf(errno));
        qDebug() << "backup failed:" << why;
        return false;
    }
    // Each phase is logged with its time: on a busy disk the log tells where the time went.
    QElapsedTimer phase;
    phase.start();
    qDebug() << "backing up" << mRoot << "into" << mBackupPath;
    InstallBackup::Counts counts;
    const auto afterEntry = [this](const QString &name) { checkpoint(QStringLiteral("backup-entry"), name); };
    if (!InstallBackup::write(mRoot, mBackupPath, afterEntry, &counts, &why)) {
        noteFailure(failureOf(errno));
        qDebug().noquote() << "backup failed:" << why;
        InstallBackup::remove(mBackupPath);
        return false;
    }
    qDebug().noquote() << QStringLiteral(
                              "backup made: %1 entries, %2 files linked, %3 copied (%4 MB), in %5 ms")
                              .arg(counts.entries)
                              .arg(counts.linked)
                              .arg(counts.copied)
                              .arg(counts.copiedBytes >> 20)
                              .arg(phase.restart());
    checkpoint(QStringLiteral("backup-flushed"), mBackupPath);

    const QString marker = InstallPaths::markerFile(mRoot);
    if (!mJournal.create(marker, mBackupPath)) {
        qDebug() << "update failed, cannot write marker" << marker << mJournal.errorString();
        InstallBackup::remove(mBackupPath);
        return false;
    }
    checkpoint(QStringLiteral("marker-written"), marker);

    emit actionChanged(QStringLiteral("正在升级，请勿关机或切断电源"));
    bool ok = extractDirWithProgress(mZipPath, mRoot, true);
    qDebug() << (ok ? "unpacked in" : "unpacking stopped after") << phase.restart() << "ms";
    if (ok && !DiskSync::syncFileSystem(mRoot)) {
        qDebug().noquote() << "update failed, cannot flush the installation:" << DiskSync::reason(errno);
        ok = false;
    }
    if (ok)
        qDebug() << "installation flushed to the disk in" << phase.restart() << "ms";
    if (ok) {
        // Final only once the marker is gone: until then the next start rolls the update back,
        // so no success is told before it.
        const bool final = closeMarker();
        if (final) {
            qDebug() << "update success";
            mSpentBackup = mBackupPath;
        } else {
            // The backup stays for the rollback that the marker asks of the next start.
            qDebug() << "update failed, the update marker could not be removed; the next start rolls back";
        }
        return final;
    }

    emit actionChanged(QStringLiteral("升级时发生错误，正在回退"));
    if (!mTouched) {
        // Refused before the first write (a hostile name, a damaged directory): the installation
        // is as it was, and one outcome, the failure, is logged.
        closeMarker();
        removeBackup(mBackupPath);
        qDebug() << "nothing of the installation was changed, nothing to restore";
        return false;
    }
    UpdateJournal::Contents contents = UpdateJournal::read(marker);
    contents.backupPath = mBackupPath;
    qDebug() << "rolling back from" << mBackupPath;
    phase.restart();
    const bool whole = rollBack(contents);
    qDebug() << "rollback took" << phase.elapsed() << "ms";
    closeMarker();
    removeBackup(mBackupPath);
    qDebug() << (whole ? "update failed, rolled back: the installation is the old one again"
                       : "update failed, rollback incomplete: the files named above could not be restored");
    return false;
}

UpdateThread::Recovery UpdateThread::recover()
{
    mRoot = QFileInfo(mInstallDir).canonicalFilePath();
    if (mRoot.isEmpty() || !QFileInfo(InstallPaths::installerFolder(mRoot)).isDir())
        return Recovery::Nothing;
    RunLock lock(InstallPaths::lockFile(mRoot));
    const RunLock::Result locked = lock.tryAcquire();
    if (locked != RunLock::Acquired) {
        qDebug() << (locked == RunLock::Held
                         ? "an update of the installation is running, its marker is left alone"
                         : "cannot take the update lock, nothing recovered")
                 << lock.path();
        return Recovery::Busy;
    }
    return recoverLocked();
}

UpdateThread::Recovery UpdateThread::recoverLocked()
{
    const QString marker = InstallPaths::markerFile(mRoot);
    // A marker still being written when its run died: nothing had been touched yet.
    QFile::remove(UpdateJournal::pendingPath(marker));

    Recovery result = Recovery::Nothing;
    if (pathExists(marker)) {
        const UpdateJournal::Contents contents = UpdateJournal::read(marker);
        if (!contents.valid) {
            qDebug() << "update marker unreadable, removed" << marker;
            UpdateJournal::remove(marker);
            result = Recovery::RollbackFailed;
        } else {
            qDebug() << "an update of" << mRoot << "did not finish, rolling back from" << contents.backupPath;
            mJournal.open(marker);
            const bool ok = rollBack(contents);
            closeMarker();
            removeBackup(contents.backupPath);
            qDebug() << (ok ? "rolled back an interrupted update"
                            : "rollback of an interrupted update failed");
            result = ok ? Recovery::RolledBack : Recovery::RollbackFailed;
        }
    }
    // Backups of this installation that no marker names: from a run that died while making one or
    // after its marker was gone.
    for (const QString &stale : InstallBackup::backupsIn(backupFolder(), backupTag())) {
        qDebug() << "removing stale backup" << stale;
        InstallBackup::remove(stale);
    }
    return result;
}

bool UpdateThread::removeFiles(const QStringList &paths)
{
    // Every file is tried: one that cannot go leaves the others to go all the same. A file that
    // is not there (its write never came) counts as removed.
    bool all = true;
    for (const QString &path : paths) {
        if (!pathExists(path))
            continue;
        if (!QFile::remove(path)) {
            qDebug() << "cannot remove" << path;
            all = false;
        }
    }
    return all;
}

bool UpdateThread::closeMarker()
{
    // The installation is on the disk, whole, before its marker goes; the backup goes last.
    mJournal.close();
    DiskSync::syncFileSystem(mRoot);
    checkpoint(QStringLiteral("marker-removing"));
    const QString marker = InstallPaths::markerFile(mRoot);
    const bool removed = UpdateJournal::remove(marker);
    if (!removed)
        qDebug() << "cannot remove update marker" << marker;
    checkpoint(QStringLiteral("marker-removed"));
    return removed;
}

void UpdateThread::removeBackup(const QString &backupPath)
{
    QElapsedTimer clock;
    clock.start();
    // The files the update replaced are freed here: their last link is the backup's.
    if (InstallBackup::isBackupName(backupPath, backupTag()) && !InstallBackup::remove(backupPath))
        qDebug() << "cannot remove backup" << backupPath;
    else
        qDebug() << "backup removed in" << clock.elapsed() << "ms";
    checkpoint(QStringLiteral("backup-removed"));
}

void UpdateThread::noteFailure(Failure failure)
{
    int none = int(Failure::None);
    mFailure.compare_exchange_strong(none, int(failure));
}

UpdateThread::Failure UpdateThread::failureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Failure::NoRoom;
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure::NotWritable;
    default:
        return Failure::Other;
    }
}

QString UpdateThread::failureText(Failure failure)
{
    switch (failure) {
    case Failure::NoRoom:
        return QStringLiteral("磁盘空间不足");
    case Failure::NotWritable:
        return QStringLiteral("没有写入程序文件夹的权限");
    case Failure::Damaged:
        return QStringLiteral("升级文件已损坏");
    case Failure::None:
    case Failure::Other:
        break;
    }
    return QStringLiteral("原因见升级日志");
}

bool UpdateThread::isShared() const
{
    return InstallPaths::isShared(mRoot);
}

InstallBackup::Access UpdateThread::backupAccess() const
{
    return isShared() ? InstallBackup::Access::Group : InstallBackup::Access::Owner;
}

QString UpdateThread::backupFolder() const
{
    // A shared installation's backups are the group's: whoever starts next rolls them back.
    return backupAccess() == InstallBackup::Access::Group ? InstallPaths::sharedBackupFolder(mRoot)
                                                          : mBackupDir;
}

QString UpdateThread::backupTag() const
{
    return InstallBackup::tagFor(mRoot);
}

void UpdateThread::checkpoint(const QString &step, const QString &detail)
{
    if (mCheckpoint)
        mCheckpoint(step, detail);
}
