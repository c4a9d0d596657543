#pragma once

#include "updater/installbackup.h"
#include "updater/updatejournal.h"
#include "updater/updateunpacker.h"

#include <QString>
#include <QStringList>

class UpdateFailure;

// Undoes what an update that failed, or died, wrote, from the backup its marker names: what the
// update added goes (with the folders it made, when they are empty again), and only the files it
// listed before writing them come back, each renamed over what is there, so that no file of the
// installation is ever missing meanwhile. One entry that cannot come back stops nothing else.
// Nothing outside the installation, and nothing of the installer's records, is ever touched,
// whatever the marker names.
class UpdateRollback
{
public:
    // root: the installation, canonical; journal: the marker, open when the rollback should list
    // what it writes back (so that a rollback that dies is found again); failure: where the
    // cause is noted when a backup kept as an archive cannot be read.
    UpdateRollback(const QString &root, UpdateJournal *journal, UpdateFailure *failure,
                   InstallBackup::Access access);

    void setCheckpoint(const UpdateUnpacker::Checkpoint &checkpoint) { mCheckpoint = checkpoint; }

    // True when the installation is the old one again (what failed is logged).
    bool rollBack(const UpdateJournal::Contents &contents);

private:
    bool restoreFromFolder(const UpdateJournal::Contents &contents);
    // A backup left as an archive by an earlier installer.
    bool restoreFromArchive(const UpdateJournal::Contents &contents);
    void removePartialFiles(const UpdateJournal::Contents &contents);
    // Removes what the update added and the folders it made, when they are empty again.
    bool removeAdded(const UpdateJournal::Contents &contents, const QSet<QString> &held);
    QString listedPath(const QString &relative) const;
    void checkpoint(const QString &step, const QString &detail = QString()) const;

    QString mRoot;
    UpdateJournal *mJournal;
    UpdateFailure *mFailure;
    InstallBackup::Access mAccess;
    UpdateUnpacker::Checkpoint mCheckpoint;
};
