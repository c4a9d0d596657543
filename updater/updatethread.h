#pragma once

#include "updater/updatebackup.h"
#include "updater/updatefailure.h"
#include "updater/updatejournal.h"
#include "updater/updateunpacker.h"

#include <QString>
#include <QThread>

// Installs a downloaded update archive over the installation, off the window's thread, and tells
// how it goes: a backup of the whole installation first (UpdateBackup), then the archive's entries
// with progress (UpdateUnpacker), and on any failure this run's new files removed and the
// backup's files put back in place of those it wrote (UpdateRollback).
//
// Whatever happens, the installation ends as the old one or the new one, never a mix, even when
// the process dies on the way: before the first write a marker in the installer's folder names
// the backup and then lists each path before it is written, while the worker holds a lock beside
// it; each entry is written beside its target and renamed over it. recover(), called when the
// installer starts, rolls back a run whose marker is there but whose lock is free.
//
// An entry that is absolute, climbs with "..", is a link, or reaches outside the installation
// through a link on the disk fails the whole update: every name is checked before the first
// write, and the path again right before its own.
class UpdateThread : public QThread
{
    Q_OBJECT
public:
    enum class Recovery {
        Nothing,        // no run had died here
        RolledBack,     // a run had died; the installation is the old one again
        RollbackFailed, // a run had died and its rollback failed (logged)
        Busy,           // another installer works on the installation: left alone
    };
    // Called on the worker at each step with its name ("backup-entry", "marker-written",
    // "entry-written", ...): lets a supervising process stop the worker at a known point.
    using Checkpoint = UpdateUnpacker::Checkpoint;

    explicit UpdateThread(QObject *parent = nullptr);
    ~UpdateThread() override;

    // Set before start() and not changed while the thread runs.
    void setZipPath(const QString &zipPath) { mZipPath = zipPath; }
    void setInstallDir(const QString &installDir) { mInstallDir = installDir; }
    void setBackupDir(const QString &backupDir) { mBackupDir = backupDir; }
    void setCheckpoint(const Checkpoint &checkpoint) { mCheckpoint = checkpoint; }
    QString zipPath() const { return mZipPath; }
    QString installDir() const { return mInstallDir; }
    QString backupDir() const { return mBackupDir; }

    // The installer's own folder for backups, in its per-user application data folder.
    static QString defaultBackupDir();
    // Whether the archive is this account's own regular file in a folder that only this account
    // (or the system) can write; *why says why not.
    static bool archiveIsPrivate(const QString &path, QString *why);

    // Rolls back what a run that died left in the installation (logged) and removes backups
    // that no marker needs any more. Runs on the caller's thread, not while the thread runs.
    Recovery recover();

    // Why the last update failed, as the teacher is told it.
    using Failure = UpdateFailure::Cause;
    Failure failure() const { return mFailure.cause(); }
    static QString failureText(Failure failure) { return UpdateFailure::text(failure); }
    // The cause a failed system call's error number stands for.
    static Failure failureOf(int error) { return UpdateFailure::ofError(error); }

signals:
    void progressChanged(int progress);
    void actionChanged(const QString &action);
    void updateFinished(bool ret);

protected:
    void run() override;

private:
    bool install();
    Recovery recoverLocked();
    // Closes and removes the marker once the installation is on the disk; false when the marker
    // stays (the next start then rolls back).
    bool closeMarker();
    bool rollBack(const UpdateJournal::Contents &contents);
    // This installation's backups.
    UpdateBackup backups() const { return UpdateBackup(mRoot, mBackupDir); }
    void removeBackup(const QString &backupPath);
    void checkpoint(const QString &step, const QString &detail = QString());

    QString mZipPath;
    QString mInstallDir;
    QString mBackupDir;
    QString mRoot;
    Checkpoint mCheckpoint;
    UpdateFailure mFailure;
    UpdateJournal mJournal;
    // The backup of an update that is final, removed once the result is told.
    QString mSpentBackup;
};
