/*
 * Writes, extends, reads and removes the marker of an update. A new marker is built under a
 * pending name and renamed into place, and its descriptor stays open, so append() can follow
 * create() or open() directly. Each append is flushed before it reports success, which lets a
 * caller touch the installation only after its records are on the disk. read() works from the file
 * alone, needs no open journal, and hands back the records sorted by kind for a rollback.
 */
#include "updater/updatejournal.h"

#include "updater/disksync.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char kMagic[] = "answer-update 1";

// Slashes stay readable, while spaces, percent signs and line ends are escaped: "a b/c" becomes
// "a%20b/c", and a line end in a name becomes %0A, so it cannot split a record.
QByteArray encodedPath(const QString &path)
{
    return QUrl::toPercentEncoding(path, "/");
}

} // namespace

UpdateJournal::~UpdateJournal()
{
    close();
}

bool UpdateJournal::create(const QString &markerPath, const QString &backupPath)
{
    close();
    return writeWhole(markerPath, QByteArray(kMagic) + "\nbackup " + encodedPath(backupPath) + '\n');
}

bool UpdateJournal::writeWhole(const QString &markerPath, const QByteArray &bytes)
{
    // A pending file left by a run that died must go first, because O_EXCL refuses a name that
    // exists.
    const QByteArray pendingName = QFile::encodeName(pendingPath(markerPath));
    ::unlink(pendingName.constData());
    // Read by the next start of any account that may write the installation: its mode follows
    // the umask (the group of a shared installation reads it).
    mFd = ::open(pendingName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0666);
    if (mFd < 0) {
        mError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QString folder = QFileInfo(markerPath).path();
    // The order matters: the bytes are flushed before the rename, so the marker's name never leads
    // to half-written contents after a crash, and the folder is flushed last to keep the rename
    // itself. mFd follows the file through the rename, so later appends reach the marker.
    if (!writeAll(bytes) || ::fsync(mFd) != 0 ||
        ::rename(pendingName.constData(), QFile::encodeName(markerPath).constData()) != 0 ||
        !DiskSync::syncFolder(folder)) {
        if (mError.isEmpty())
            mError = QString::fromLocal8Bit(std::strerror(errno));
        close();
        ::unlink(pendingName.constData());
        return false;
    }
    return true;
}

bool UpdateJournal::open(const QString &markerPath)
{
    close();
    mFd = ::open(QFile::encodeName(markerPath).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (mFd < 0 && errno == EACCES) {
        // Another member of a shared installation's group wrote it: it is written again as this
        // account's, whole, under its name (the folder is the group's to write).
        QFile current(markerPath);
        if (QFileInfo(markerPath).isSymLink() || !current.open(QIODevice::ReadOnly)) {
            mError = QStringLiteral("cannot read ") + markerPath;
            return false;
        }
        QByteArray records = current.readAll();
        // A last line cut short by a crash counts for nothing; records added now start a line.
        records.truncate(records.lastIndexOf('\n') + 1);
        return writeWhole(markerPath, records);
    }
    if (mFd < 0) {
        mError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool UpdateJournal::append(const QList<Record> &records)
{
    if (mFd < 0) {
        mError = QStringLiteral("marker not open");
        return false;
    }
    if (records.isEmpty())
        return true;
    // The whole batch is gathered first, so many records cost one flush; a File record for "a
    // b.txt" becomes "F a%20b.txt".
    QByteArray bytes;
    for (const Record &record : records)
        bytes += char(record.first) + QByteArray(" ") + encodedPath(record.second) + '\n';
    if (!writeAll(bytes))
        return false;
    // fdatasync also flushes the new file size, without which the added records could not be read
    // back after a power cut.
    if (::fdatasync(mFd) != 0) {
        mError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void UpdateJournal::close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

bool UpdateJournal::writeAll(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // A write may take only part: of 100 bytes it may accept 60, and the next round then sends
        // the other 40. One interrupted by a signal is simply tried again.
        const ssize_t written = ::write(mFd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            mError = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

UpdateJournal::Contents UpdateJournal::read(const QString &markerPath)
{
    Contents contents;
    QFile file(markerPath);
    if (QFileInfo(markerPath).isSymLink() || !file.open(QIODevice::ReadOnly))
        return contents;
    QList<QByteArray> lines = file.readAll().split('\n');
    // What follows the last line end is a record cut short, or nothing.
    lines.removeLast();
    // Without both opening lines the contents stay invalid and empty, so no path is taken from a
    // foreign or cut file.
    if (lines.size() < 2 || lines.at(0) != kMagic || !lines.at(1).startsWith("backup "))
        return contents;
    contents.backupPath = QUrl::fromPercentEncoding(lines.at(1).mid(7));
    for (int i = 2; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // A record needs its kind, a space and at least one character of path; other lines are
        // passed over, as are unknown kinds below.
        if (line.size() < 3 || line.at(1) != ' ')
            continue;
        const QString path = QUrl::fromPercentEncoding(line.mid(2));
        switch (line.at(0)) {
        case File:
            contents.files.append(path);
            break;
        // The order of the records is kept: a rollback walks this list backwards to remove inner
        // folders before the ones around them.
        case Folder:
            contents.folders.append(path);
            break;
        case Restored:
            contents.restored.append(path);
            break;
        default:
            break;
        }
    }
    contents.valid = !contents.backupPath.isEmpty();
    return contents;
}

bool UpdateJournal::remove(const QString &markerPath)
{
    // A marker already gone counts as removed, and the folder is still flushed, so an earlier
    // removal reaches the disk too.
    if (::unlink(QFile::encodeName(markerPath).constData()) != 0 && errno != ENOENT)
        return false;
    return DiskSync::syncFolder(QFileInfo(markerPath).path());
}

QString UpdateJournal::pendingPath(const QString &markerPath)
{
    // The pending file lies in the marker's own folder, so the rename does not have to cross file
    // systems.
    return markerPath + QStringLiteral(".new");
}
