#include "updater/updatethread.h"

#include "updater/disksync.h"
#include "updater/installpaths.h"
#include "updater/runlock.h"
#include "updater/updaterollback.h"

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
    mFailure.reset();
    const bool ok = install();
    if (!ok)
        mFailure.note(Failure::Other);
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
    int error = 0;
    const QString backupPath = backups().make(
        [this](const QString &name) { checkpoint(QStringLiteral("backup-entry"), name); }, &error);
    if (backupPath.isEmpty()) {
        mFailure.note(failureOf(error));
        return false;
    }
    // Each phase is logged with its time: on a busy disk the log tells where the time went.
    QElapsedTimer phase;
    phase.start();
    checkpoint(QStringLiteral("backup-flushed"), backupPath);

    const QString marker = InstallPaths::markerFile(mRoot);
    if (!mJournal.create(marker, backupPath)) {
        qDebug() << "update failed, cannot write marker" << marker << mJournal.errorString();
        InstallBackup::remove(backupPath);
        return false;
    }
    checkpoint(QStringLiteral("marker-written"), marker);

    emit actionChanged(QStringLiteral("正在升级，请勿关机或切断电源"));
    UpdateUnpacker unpacker(mRoot, &mJournal, &mFailure, UpdateUnpacker::Mode::Update);
    unpacker.setCheckpoint(mCheckpoint);
    unpacker.setProgress([this](int percent) { emit progressChanged(percent); });
    bool ok = unpacker.unpack(mZipPath, mRoot);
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
            mSpentBackup = backupPath;
        } else {
            // The backup stays for the rollback that the marker asks of the next start.
            qDebug() << "update failed, the update marker could not be removed; the next start rolls back";
        }
        return final;
    }

    emit actionChanged(QStringLiteral("升级时发生错误，正在回退"));
    if (!unpacker.touched()) {
        // Refused before the first write (a hostile name, a damaged directory): the installation
        // is as it was, and one outcome, the failure, is logged.
        closeMarker();
        removeBackup(backupPath);
        qDebug() << "nothing of the installation was changed, nothing to restore";
        return false;
    }
    UpdateJournal::Contents contents = UpdateJournal::read(marker);
    contents.backupPath = backupPath;
    qDebug() << "rolling back from" << backupPath;
    phase.restart();
    const bool whole = rollBack(contents);
    qDebug() << "rollback took" << phase.elapsed() << "ms";
    closeMarker();
    removeBackup(backupPath);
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
    if (InstallPaths::exists(marker)) {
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
    backups().removeStale();
    return result;
}

bool UpdateThread::rollBack(const UpdateJournal::Contents &contents)
{
    UpdateRollback rollback(mRoot, &mJournal, &mFailure, backups().access());
    rollback.setCheckpoint(mCheckpoint);
    return rollback.rollBack(contents);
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
    backups().remove(backupPath);
    checkpoint(QStringLiteral("backup-removed"));
}

void UpdateThread::checkpoint(const QString &step, const QString &detail)
{
    if (mCheckpoint)
        mCheckpoint(step, detail);
}
