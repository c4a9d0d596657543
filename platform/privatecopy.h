#pragma once

#include <QString>

#include <functional>

// A file that another party can still write (a phone's upload, a download of the platform) is
// never handed on by its name after it was checked: a replace between the check and the open
// would hand on other contents. Instead it is copied into a folder of the program's own that no
// route and no download writes, the copy is checked, and the copy is what is opened.
namespace PrivateCopy {

// Whether a file passes; *why says why not, for the log.
using Check = std::function<bool(const QString &path, QString *why)>;
// Whether a copy of so many bytes may be made; *why says why not.
using Room = std::function<bool(qint64 bytes, QString *why)>;

// Copies the regular file `source` into a new folder of its own below `folder` (made private
// to the user), under the same file name, without any execute permission; the copy's path, or
// empty with *why when the source is no regular file or cannot be copied. The source is read
// through one descriptor, so what is copied is one file's contents, whatever happens to its
// name meanwhile. Where the file can be shared rather than copied, no byte is written twice: a
// file of the user's own that only its owner may write and nobody may run, on the same disk,
// becomes a hard link (the program replaces its files whole, by a rename, and never writes into
// one),
// and a file system that shares blocks between files makes the copy by a reflink. Copies older
// than a day are removed as new ones are made. With `room`, a copy
// that it does not admit (by the size of the file opened) is not made.
QString make(const QString &source, const QString &folder, QString *why = nullptr, const Room &room = Room());

// make(), then `check` on the copy: the copy's path when it passes, else empty with *why (and
// the copy removed).
QString checked(const QString &source, const QString &folder, const Check &check, QString *why = nullptr,
                const Room &room = Room());

// Removes the copies in `folder` older than `maxAgeSecs`.
void prune(const QString &folder, qint64 maxAgeSecs);

} // namespace PrivateCopy
