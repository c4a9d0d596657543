#pragma once

#include "updater/updatefailure.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class QuaZip;
class UpdateJournal;

// Unpacks an archive into the installation: every entry's name judged before the first write (an
// entry that is absolute, climbs with "..", is a link, or reaches outside through a link on the
// disk refuses the whole archive), the room for it checked, then each path listed in the marker
// before it is written, written beside its target and renamed over it; a large release by several
// threads at once. Entries under the installer's own records are never written.
//
// A rollback from a backup kept as an archive (by earlier installers) unpacks it the same way,
// but brings back only the files it is told to, skips what it cannot take and goes on.
class UpdateUnpacker
{
public:
    enum class Mode { Update, Rollback };
    // Called at each step with its name ("entry-written", "rollback-entry").
    using Checkpoint = std::function<void(const QString &step, const QString &detail)>;
    using Progress = std::function<void(int percent)>;

    // Unpacking threads at most; each has its own partial file per folder.
    static constexpr int kMostUnpackers = 4;

    // root: the installation, canonical; journal: the run's open marker; failure: where the
    // cause of a failure is noted.
    UpdateUnpacker(const QString &root, UpdateJournal *journal, UpdateFailure *failure, Mode mode);

    void setCheckpoint(const Checkpoint &checkpoint) { mCheckpoint = checkpoint; }
    // The progress of an update, from 10 to 100 as the entries are written; unset: none told.
    void setProgress(const Progress &progress) { mProgress = progress; }
    // A rollback brings back only these files (relative paths); folders come back whole.
    void setRestoreOnly(const QSet<QString> &relatives) { mRestoreOnly = relatives; }

    // Unpacks the archive at zipPath into targetDir, which must be the installation. True when
    // every entry is written (an update) or brought back (a rollback).
    bool unpack(const QString &zipPath, const QString &targetDir);
    // Whether this unpacker began to write into the installation.
    bool touched() const { return mTouched; }

    // The paths below the installation that the archive at zipPath holds, as a rollback reads
    // them; empty when it cannot be read.
    QSet<QString> heldBy(const QString &zipPath) const;

private:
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

    bool planEntries(QuaZip *zip, QVector<PlannedEntry> *plan) const;
    // Whether the disk of `base` has room for every file the plan writes (as their headers say);
    // logs the refusal.
    static bool hasRoomFor(const QVector<PlannedEntry> &plan, const QString &base);
    // Whether the file at path holds what the entry holds (its size and checksum).
    static bool sameAsEntry(const QString &path, const PlannedEntry &entry);
    // Lists the paths of the entries from index on, a group at a time (batch -1) or that many.
    bool recordUpTo(const QVector<PlannedEntry> &plan, int index, int batch = -1);
    static int unpackers(const QVector<PlannedEntry> &plan);
    bool unpackInParallel(const QVector<PlannedEntry> &plan, int threads, const QByteArray &mappedArchive,
                          const QString &zipPath, const QString &base, int progressOf);
    bool extractOneFile(QuaZip *zip, const PlannedEntry &planned, const QString &dest,
                        UnpackScratch &scratch);
    void openToGroup(const QString &folder) const;
    void checkpoint(const QString &step, const QString &detail) const;

    QString mRoot;
    UpdateJournal *mJournal;
    UpdateFailure *mFailure;
    Mode mMode;
    // The installation is shared: what the unpacker makes stays its group's.
    bool mShared;
    Checkpoint mCheckpoint;
    Progress mProgress;
    QSet<QString> mRestoreOnly;
    int mRecorded = 0;
    QSet<QString> mRecordedFolders;
    bool mTouched = false;
};
