#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include <sys/stat.h>

// The backup of an installation, made before an update touches it and put back by a rollback. It
// lives in the installer's own owner-only folder (a shared temporary folder lets another user plant
// or read it, and a restart may empty it), under a name of its own making, and it is on the disk
// before the installation changes.
//
// It is a folder holding the installation's tree: every file a hard link to the installed one
// where the backup folder lies on the installation's file system (nothing is copied: the update
// renames each new file over its target, so the link keeps the old bytes), a copy where it cannot
// be linked (another file system, a file the system will not link); folders with their modes,
// links as links (never followed: a folder link's content lies elsewhere and restoring it through
// the link would write there), hidden files included.
//
// Installers before this one kept the backup as a zip archive; such a backup (a file, not a
// folder) is still told apart and removed here, and rolled back by the installer.
class InstallBackup
{
public:
    // Who uses a backup: the account alone (its own folder), or every member of a shared
    // installation's group (the installation's own folder).
    enum class Access { Owner, Group };

    // Makes the folder if needed and keeps it owner-only; false, with the reason, when it is
    // not a folder of this user's own. For the group: a folder the group reads and writes, made
    // by any member, never a link.
    static bool prepareFolder(const QString &folder, QString *why, Access access = Access::Owner);

    // A short tag of the installation, part of its backups' names, so that cleaning up after one
    // installation never touches another's backup.
    static QString tagFor(const QString &root);

    // A new, empty, owner-only (or the group's) folder in folder for a backup of the installation
    // tagged tag.
    static QString createFolder(const QString &folder, const QString &tag, QString *why,
                                Access access = Access::Owner);

    // The backups of the installation tagged tag in folder (folders, and archives of earlier
    // installers), and whether a path is named like one.
    static QStringList backupsIn(const QString &folder, const QString &tag);
    static bool isBackupName(const QString &path, const QString &tag);
    // Whether the backup at path is an archive of an earlier installer rather than a folder.
    static bool isArchive(const QString &path);

    struct Counts
    {
        int entries = 0;
        int linked = 0;
        int copied = 0;
        qint64 copiedBytes = 0;
    };
    // Writes the whole installation root into the empty backup folder at path and flushes it to
    // the disk. afterEntry, when set, runs after each entry with its name.
    static bool write(const QString &root, const QString &path,
                      const std::function<void(const QString &)> &afterEntry, Counts *counts, QString *why);

    // Removes a backup, folder or archive, whole; links in it are removed, never followed.
    static bool remove(const QString &path);

    // One entry of a backup folder, folders before what they hold.
    struct Entry
    {
        QString relative; // below the installation, without a trailing "/"
        QByteArray path;  // in the backup
        struct stat st
        {
        }; // as the backup holds it (a link's own, not its target's)
    };
    // The entries of the backup at path: of this user's own, or of any member for the group.
    static bool list(const QString &path, QVector<Entry> *entries, QString *why,
                     Access access = Access::Owner);

    enum class Restore { Restored, Unchanged, Failed };
    // Puts a file or link of the backup back at target: linked (or copied) to partial beside it,
    // then renamed over it, so nothing is ever written through the file at target, and the backup
    // keeps its bytes for a rollback that has to start again. A target that already holds the
    // entry (the same file, or the same content, mode and type) is left as it is.
    static Restore restore(const Entry &entry, const QString &target, const QString &partial, QString *why);
};
