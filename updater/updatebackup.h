#pragma once

#include "updater/installbackup.h"

#include <QString>

#include <functional>

// The backups of one installation as the installer keeps them: where they lie and who uses them
// (the account's own folder, or a shared installation's own folder for its whole group), the
// backup an update makes before its first write, and the removal of one that is spent or that no
// marker needs any more. What a backup holds and how it is written is InstallBackup's.
class UpdateBackup
{
public:
    // root: the installation, canonical; ownFolder: the account's folder for the backups of an
    // installation that is not shared.
    UpdateBackup(const QString &root, const QString &ownFolder);

    InstallBackup::Access access() const { return mAccess; }
    // The folder that holds this installation's backups.
    QString folder() const;
    // The part of a backup's name that tells this installation's backups from others'.
    QString tag() const;

    // Makes a backup of the whole installation, on the disk when it returns, and logs what it
    // took. afterEntry, when set, runs after each entry with its name. Returns the backup's path,
    // or an empty text with the error number of the step that failed in *error (nothing is left).
    QString make(const std::function<void(const QString &)> &afterEntry, int *error) const;

    // Removes one of this installation's backups (a path not named like one is left) and logs it.
    void remove(const QString &path) const;
    // Removes every backup of this installation in its folder: those a run left that died while
    // making one or after its marker was gone, once no marker needs them.
    void removeStale() const;

private:
    QString mRoot;
    QString mOwnFolder;
    InstallBackup::Access mAccess;
};
