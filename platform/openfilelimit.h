#pragma once

#include <QtGlobal>

// The number of files and sockets the process may hold open. The soft limit that a desktop
// session hands down (often 1024) is far below what the system allows the process; every phone
// connection, log, database and media file counts against it, so the program takes its hard
// limit at start.
namespace OpenFileLimit {

// Raises the soft limit to the hard limit; returns the soft limit in force afterwards (-1 when
// it cannot be read).
qint64 raiseToHardLimit();

} // namespace OpenFileLimit
