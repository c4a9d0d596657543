#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The backup archive of an installation, made before an update touches it and unpacked over it
// by a rollback. It lives in the installer's own owner-only folder (a shared temporary folder
// lets another user plant or read it, and a restart may empty it), under a name of its own
// making, and it is on the disk before the installation changes.
//
// It holds every entry of the installation as it is: hidden files, folders with their modes,
// and links as links (never followed: a folder link's content lies elsewhere and restoring it
// through the link would write there).
class InstallBackup
{
public:
    // Makes the folder if needed and keeps it owner-only; false, with the reason, when it is
    // not a folder of this user's own.
    static bool prepareFolder(const QString &folder, QString *why);

    // A short tag of the installation, part of its backups' names, so that cleaning up after one
    // installation never touches another's backup.
    static QString tagFor(const QString &root);

    // A new, empty, owner-only file in folder for a backup of the installation tagged tag.
    static QString createFile(const QString &folder, const QString &tag, QString *why);

    // The backups of the installation tagged tag in folder, and whether a path is named like one.
    static QStringList backupsIn(const QString &folder, const QString &tag);
    static bool isBackupName(const QString &path, const QString &tag);

    // Writes the whole installation root into the archive at path and flushes it to the disk.
    // afterEntry, when set, runs after each entry with its name.
    static bool write(const QString &root, const QString &path,
                      const std::function<void(const QString &)> &afterEntry, QString *why);
};
