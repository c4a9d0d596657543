#pragma once

#include <QString>

// Where an archive entry lands in the installation, and whether it may land there at all. An
// update archive comes from outside: a name that is absolute or climbs with "..", or a path that
// reaches outside through a link already on the disk, is refused, never rewritten.
class InstallPaths
{
public:
    // Why the entry name may not be unpacked, or an empty text when it may: an absolute name
    // ("/x", "\x", "C:x") or a ".." part, "/" and "\" both counting as separators since archives
    // made on Windows may use either.
    static QString nameProblem(const QString &name);

    // The name as a path relative to the installation: "." parts and doubled or trailing
    // separators dropped ("./a//b/" gives "a/b"); empty for the installation folder itself.
    static QString relativePath(const QString &name);

    // Whether the entry, file or folder, is one of the installer's own records in its folder (its
    // marker, lock and a shared installation's backup, "updater/update.*"), which an update never writes and
    // a rollback never restores. The installer's program and the rest of its folder are updated like every
    // other file: a running program's file is replaced by a rename on this system, so the installer's fixes
    // reach the installations that update themselves.
    static bool isInstallerPath(const QString &relativePath);

    // Why writing relativePath under root (canonical) would reach outside root through a link on
    // the disk, or an empty text. With replacesLast the last part is replaced whole (renamed
    // over), so a link there is replaced, not followed.
    static QString linkProblem(const QString &root, const QString &relativePath, bool replacesLast);

    // Whether a path exists as anything, a link that leads nowhere included.
    static bool exists(const QString &path);

    // Whether canonicalPath is root itself or lies below it; both canonical.
    static bool isInside(const QString &root, const QString &canonicalPath);

    // The file beside which each entry of a folder is written before it is renamed into place.
    // Fixed per folder and unpacking thread (slot 0 up to a small number), so that the recovery
    // of a run that died finds it from the marker alone.
    static QString partialFile(const QString &folder, int slot = 0);

    // The installer's folder, the marker and its lock inside the installation.
    static QString installerFolder(const QString &root);
    static QString markerFile(const QString &root);
    static QString lockFile(const QString &root);
    // A shared installation (its folder writable by its group, so that every teacher of the group
    // updates it): the backups lie in the installation's own folder, where every member can roll
    // back what another member's update left. Under "updater/update.", so that no update writes
    // it and no backup or rollback takes it.
    static bool isShared(const QString &root);
    static QString sharedBackupFolder(const QString &root);
};
