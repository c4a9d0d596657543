#pragma once

#include "updater/installbackup.h"
#include "updater/updatejournal.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>

class QuaZip;

// Installs a downloaded update archive over the installation, off the window's thread: a backup
// of the whole installation first (hard links where it can, see InstallBackup), then the archive's
// entries with progress, and on any failure this run's new files removed and the backup's files
// put back in place of those it wrote. Entries under
// the archive's "updater/" folder are never written: the installer runs from there.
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
    using Checkpoint = std::function<void(const QString &step, const QString &detail)>;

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
    enum class Failure { None, NoRoom, NotWritable, Damaged, Other };
    Failure failure() const { return Failure(mFailure.load()); }
    static QString failureText(Failure failure);
    // The cause a failed system call's error number stands for.
    static Failure failureOf(int error);

signals:
    void progressChanged(int progress);
    void actionChanged(const QString &action);
    void updateFinished(bool ret);

protected:
    void run() override;

private:
    enum class Mode { Update, Rollback };
    enum class EntryKind { File, Folder, Link, Installer, Root, Refused };
    struct PlannedEntry
    {
        QString name;
        QString relative;
        EntryKind kind;
        QFile::Permissions permissions;
        bool link = false;
        // What the entry unpacks to, as its header says.
        qint64 size = 0;
        quint32 crc = 0;
    };
    // Unpacking threads at most; each has its own partial file per folder.
    static constexpr int kMostUnpackers = 4;
    // Whether a path exists as anything, a link that leads nowhere included.
    static bool pathExists(const QString &path);
    // Whether the file at path holds what the entry holds (its size and checksum).
    static bool sameAsEntry(const QString &path, const PlannedEntry &entry);

    bool install();
    Recovery recoverLocked();
    bool extractDirWithProgress(const QString &zipPath, const QString &targetDir, bool reportProgress,
                                Mode mode = Mode::Update);
    bool planEntries(QuaZip *zip, Mode mode, QVector<PlannedEntry> *plan) const;
    // Whether the disk of `base` has room for every file the plan writes (as their headers say);
    // logs the refusal.
    static bool hasRoomFor(const QVector<PlannedEntry> &plan, const QString &base);
    // Lists the paths of the entries from index on, a group at a time (batch -1) or that many.
    bool recordUpTo(const QVector<PlannedEntry> &plan, int index, Mode mode, int batch = -1);
    // What one unpacking thread keeps from entry to entry: its partial file's number, the folders
    // it has made or found, its block buffer.
    struct UnpackScratch
    {
        int slot = 0;
        QSet<QString> folders;
        QByteArray buffer;
        // Why the last entry could not be written.
        QString why;
    };

    static int unpackers(const QVector<PlannedEntry> &plan);
    bool unpackInParallel(const QVector<PlannedEntry> &plan, int threads, const QByteArray &mappedArchive,
                          const QString &zipPath, const QString &base, int progressOf);
    bool extractOneFile(QuaZip *zip, const PlannedEntry &planned, const QString &dest, Mode mode,
                        UnpackScratch &scratch);
    bool removeFiles(const QStringList &paths);
    // Brings back from the backup what the marker lists and removes what the update added; true
    // when the installation is the old one again.
    bool rollBack(const UpdateJournal::Contents &contents);
    bool restoreFromFolder(const UpdateJournal::Contents &contents);
    // A backup left as an archive by an earlier installer.
    bool restoreFromArchive(const UpdateJournal::Contents &contents);
    void removePartialFiles(const UpdateJournal::Contents &contents);
    // Closes and removes the marker once the installation is on the disk; false when the marker
    // stays (the next start then rolls back).
    bool closeMarker();
    void removeBackup(const QString &backupPath);
    QString listedPath(const QString &relative) const;
    // Where this installation's backups lie, and who uses them.
    bool isShared() const;
    void openToGroup(const QString &folder) const;
    InstallBackup::Access backupAccess() const;
    QString backupFolder() const;
    QString backupTag() const;
    void checkpoint(const QString &step, const QString &detail = QString());

    QString mZipPath;
    QString mInstallDir;
    QString mBackupPath;
    // The first cause noted in this run (several unpacking threads may note one).
    std::atomic<int> mFailure{0};
    void noteFailure(Failure failure);
    QString mBackupDir;
    QString mRoot;
    Checkpoint mCheckpoint;
    UpdateJournal mJournal;
    int mRecorded = 0;
    QSet<QString> mRecordedFolders;
    // While rolling back: the files the update listed before writing them; only those (and the
    // folders) are brought back from the backup.
    QSet<QString> mRestoreOnly;
    // This run began to write into the installation.
    bool mTouched = false;
    // The backup of an update that is final, removed once the result is told.
    QString mSpentBackup;
};
