#pragma once

#include <QString>

// Pushes what the installer wrote to the disk, so that the order in which the backup, the marker
// and the installed files reach the disk survives a power cut, not only a crash.
class DiskSync
{
public:
    // The folder's entries (files made, renamed or removed in it) on the disk.
    static bool syncFolder(const QString &path);
    // Everything written to the file system that holds path.
    static bool syncFileSystem(const QString &path);
    // Writes all of data to the open file descriptor, going on after a short write; false when
    // the system refuses, with why as the system says it ("no space left on device").
    static bool writeAll(int fd, const char *data, qint64 size, QString *why);
    // What the system's error number means, for the log ("no space left on device").
    static QString reason(int error);
};
