#include "updater/installbackup.h"

#include "updater/installpaths.h"

#include "updater/disksync.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char kBackupPrefix[] = "AnswerBackup-";
const char kArchiveSuffix[] = ".zip";
const size_t kCopyBlock = size_t(1) << 20;
const size_t kRemovers = 4;

QString quoted(const QByteArray &path)
{
    return QFile::decodeName(path);
}

// One entry of a tree: its path below the tree's root, as bytes (a name is kept as the disk has
// it) and decoded.
struct TreeItem
{
    QByteArray relative;
    QString name;
    bool folder = false;
};

// Lists the folder's entries into items, each folder before what it holds, in name order.
bool listFolder(const QByteArray &root, const QByteArray &relative, std::vector<TreeItem> &items,
                QString *why)
{
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        // A folder left out would be a folder the rollback cannot bring back.
        *why =
            QStringLiteral("cannot read ") + quoted(folder) + QStringLiteral(": ") + DiskSync::reason(errno);
        return false;
    }
    struct Child
    {
        QString name;
        QByteArray encoded;
        unsigned char type;
    };
    std::vector<Child> children;
    errno = 0;
    while (const struct dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        children.push_back({QFile::decodeName(name), QByteArray(name), entry->d_type});
        errno = 0;
    }
    const int listError = errno;
    ::closedir(dir);
    if (listError != 0) {
        *why = QStringLiteral("cannot read ") + quoted(folder) + QStringLiteral(": ") +
               DiskSync::reason(listError);
        return false;
    }
    std::sort(children.begin(), children.end(),
              [](const Child &a, const Child &b) { return a.name < b.name; });
    for (const Child &child : children) {
        TreeItem item;
        item.relative = relative.isEmpty() ? child.encoded : relative + '/' + child.encoded;
        item.name = QFile::decodeName(item.relative);
        item.folder = child.type == DT_DIR;
        if (child.type == DT_UNKNOWN) {
            struct stat st;
            const QByteArray path = root + '/' + item.relative;
            if (::lstat(path.constData(), &st) != 0) {
                *why = QStringLiteral("cannot read ") + quoted(path);
                return false;
            }
            item.folder = S_ISDIR(st.st_mode);
        }
        items.push_back(item);
        // Folders nested deeper than any installation's are refused rather than followed down
        // until the stack runs out.
        if (item.folder && item.relative.count('/') >= 256) {
            *why = QStringLiteral("folders nested too deep at ") + quoted(root + '/' + item.relative);
            return false;
        }
        if (item.folder && !listFolder(root, item.relative, items, why))
            return false;
    }
    return true;
}

QByteArray readLink(const QByteArray &path)
{
    QByteArray target(4096, '\0');
    const ssize_t size = ::readlink(path.constData(), target.data(), size_t(target.size()));
    return size <= 0 ? QByteArray() : target.left(int(size));
}

// Copies the regular file from into a new file to with the given mode; why says what failed
// (a full disk says so).
bool copyFile(const QByteArray &from, const QByteArray &to, mode_t mode, std::vector<char> &buffer,
              qint64 *bytes, bool flush, QString *why)
{
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        *why = QStringLiteral("cannot read ") + quoted(from) + QStringLiteral(": ") + DiskSync::reason(errno);
        return false;
    }
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        *why = QStringLiteral("cannot write ") + quoted(to) + QStringLiteral(": ") + DiskSync::reason(errno);
        ::close(in);
        return false;
    }
    if (buffer.size() < kCopyBlock)
        buffer.resize(kCopyBlock);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        QString reason;
        if (got < 0) {
            *why = QStringLiteral("cannot read ") + quoted(from) + QStringLiteral(": ") +
                   DiskSync::reason(errno);
            ok = false;
        } else if (!DiskSync::writeAll(out, buffer.data(), got, &reason)) {
            *why = QStringLiteral("cannot write ") + quoted(to) + QStringLiteral(": ") + reason;
            ok = false;
        }
        if (!ok)
            break;
        if (bytes)
            *bytes += got;
    }
    if (ok && ::fchmod(out, mode & 07777) != 0) {
        *why = QStringLiteral("cannot set the mode of ") + quoted(to);
        ok = false;
    }
    if (ok && flush && ::fdatasync(out) != 0) {
        *why = QStringLiteral("cannot flush ") + quoted(to) + QStringLiteral(": ") + DiskSync::reason(errno);
        ok = false;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        *why = QStringLiteral("cannot write ") + quoted(to) + QStringLiteral(": ") + DiskSync::reason(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

bool sameContent(const QByteArray &a, const QByteArray &b, std::vector<char> &buffer)
{
    QFile first(QFile::decodeName(a));
    QFile second(QFile::decodeName(b));
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    const qint64 half = qint64(kCopyBlock / 2);
    if (buffer.size() < kCopyBlock)
        buffer.resize(kCopyBlock);
    for (;;) {
        const qint64 got = first.read(buffer.data(), half);
        if (got < 0 || second.read(buffer.data() + half, half) != got)
            return false;
        if (got == 0)
            return true;
        if (std::memcmp(buffer.data(), buffer.data() + half, size_t(got)) != 0)
            return false;
    }
}

// Whether target already holds what the backup's entry holds.
bool holdsEntry(const InstallBackup::Entry &entry, const QByteArray &target)
{
    struct stat st;
    if (::lstat(target.constData(), &st) != 0 || (st.st_mode & S_IFMT) != (entry.st.st_mode & S_IFMT))
        return false;
    if (S_ISLNK(st.st_mode))
        return readLink(target) == readLink(entry.path);
    if (st.st_dev == entry.st.st_dev && st.st_ino == entry.st.st_ino)
        return true;
    std::vector<char> buffer;
    return st.st_size == entry.st.st_size && (st.st_mode & 07777) == (entry.st.st_mode & 07777) &&
           sameContent(entry.path, target, buffer);
}

// What a removal takes out: the files (links included) and the folders, each with its depth.
struct Removal
{
    std::vector<QByteArray> files;
    std::vector<std::pair<int, QByteArray>> folders;
};

// Lists the tree below path for its removal; a folder kept with its mode (read-only, say) is
// opened up first, so that what it holds can be listed and taken out.
void listForRemoval(const QByteArray &path, int depth, Removal &removal)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        removal.files.push_back(path);
        return;
    }
    if ((st.st_mode & 0700) != 0700)
        ::chmod(path.constData(), 0700);
    removal.folders.emplace_back(depth, path);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return;
    std::vector<QByteArray> names;
    while (const struct dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
            names.push_back(QByteArray(name));
    }
    ::closedir(dir);
    for (const QByteArray &name : names)
        listForRemoval(path + '/' + name, depth + 1, removal);
}

// Runs remove over the paths with a few threads: removing a file frees its blocks when the backup
// held its last link, which the file system does faster for several at once.
bool removeAll(const std::vector<QByteArray> &paths, size_t from, size_t to, int (*remove)(const char *))
{
    std::atomic<size_t> next{from};
    std::atomic<bool> all{true};
    const auto work = [&] {
        for (size_t i = next++; i < to; i = next++) {
            if (remove(paths[i].constData()) != 0 && errno != ENOENT)
                all = false;
        }
    };
    const size_t helpers = std::min<size_t>(kRemovers - 1, (to - from) / 16);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    return all;
}

bool removeTree(const QByteArray &path)
{
    Removal removal;
    listForRemoval(path, 0, removal);
    bool all = removeAll(removal.files, 0, removal.files.size(), ::unlink);
    // Folders deepest first, those of one depth together.
    std::vector<QByteArray> folders;
    std::stable_sort(removal.folders.begin(), removal.folders.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &folder : removal.folders)
        folders.push_back(folder.second);
    for (size_t at = 0; at < folders.size();) {
        size_t end = at;
        while (end < folders.size() && removal.folders[end].first == removal.folders[at].first)
            ++end;
        all = removeAll(folders, at, end, ::rmdir) && all;
        at = end;
    }
    struct stat st;
    return all && ::lstat(path.constData(), &st) != 0 && errno == ENOENT;
}

} // namespace

bool InstallBackup::prepareFolder(const QString &folder, QString *why, Access access)
{
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot make backup folder ") + folder;
        return false;
    }
    struct stat st;
    const QByteArray name = QFile::encodeName(folder);
    if (access == Access::Group) {
        if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            *why = QStringLiteral("backup folder is no folder: ") + folder;
            return false;
        }
        // The installation's group (its folder's, which a setgid folder hands on anyway).
        struct stat parent;
        const QByteArray parentName = QFile::encodeName(QFileInfo(folder).path());
        if (st.st_uid == ::geteuid() && ::stat(parentName.constData(), &parent) == 0) {
            if (st.st_gid != parent.st_gid && ::chown(name.constData(), uid_t(-1), parent.st_gid) != 0) {
                *why = QStringLiteral("cannot give the backup folder the installation's group: ") + folder;
                return false;
            }
            ::chmod(name.constData(), 02770);
        }
        if (::access(name.constData(), R_OK | W_OK | X_OK) != 0) {
            *why = QStringLiteral("backup folder is not the group's to write: ") + folder;
            return false;
        }
        return true;
    }
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        *why = QStringLiteral("backup folder is not this user's own folder: ") + folder;
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(name.constData(), 0700) != 0) {
        *why = QStringLiteral("cannot make backup folder owner-only: ") + folder;
        return false;
    }
    return true;
}

QString InstallBackup::tagFor(const QString &root)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

QString InstallBackup::createFolder(const QString &folder, const QString &tag, QString *why, Access access)
{
    QByteArray name = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kBackupPrefix) + tag +
                                        QStringLiteral("-XXXXXX"));
    // Made owner-only, under a name nobody could have chosen before.
    if (!::mkdtemp(name.data())) {
        *why = QStringLiteral("cannot make backup folder in ") + folder + QStringLiteral(": ") +
               DiskSync::reason(errno);
        return QString();
    }
    // Every member may read it back and remove it.
    if (access == Access::Group && ::chmod(name.constData(), 02770) != 0) {
        *why = QStringLiteral("cannot open the backup folder to the group: ") + QFile::decodeName(name);
        ::rmdir(name.constData());
        return QString();
    }
    return QFile::decodeName(name);
}

QStringList InstallBackup::backupsIn(const QString &folder, const QString &tag)
{
    QStringList paths;
    const QStringList names =
        QDir(folder).entryList({QLatin1String(kBackupPrefix) + tag + QStringLiteral("-*")},
                               QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (isBackupName(path, tag))
            paths.append(path);
    }
    return paths;
}

bool InstallBackup::isBackupName(const QString &path, const QString &tag)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String(kBackupPrefix) + tag + QLatin1Char('-'));
}

bool InstallBackup::isArchive(const QString &path)
{
    struct stat st;
    return path.endsWith(QLatin1String(kArchiveSuffix)) &&
           ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool InstallBackup::write(const QString &root, const QString &path,
                          const std::function<void(const QString &)> &afterEntry, Counts *counts,
                          QString *why)
{
    const QByteArray rootName = QFile::encodeName(root);
    const QByteArray backup = QFile::encodeName(path);
    std::vector<TreeItem> items;
    if (!listFolder(rootName, QByteArray(), items, why))
        return false;
    // Links only where the backup shares the installation's file system; a file the system will
    // not link (another file system after all, a file of another owner, too many links) is copied.
    struct stat rootSt;
    struct stat backupSt;
    bool linking = ::stat(rootName.constData(), &rootSt) == 0 && ::stat(backup.constData(), &backupSt) == 0 &&
                   rootSt.st_dev == backupSt.st_dev;
    Counts counted;
    std::vector<char> buffer;
    // A folder gets its mode once it is filled: a read-only one could not take its entries.
    std::vector<std::pair<QByteArray, mode_t>> folders;
    for (const TreeItem &item : items) {
        // The installer's records and backups are no part of the installation.
        if (InstallPaths::isInstallerPath(item.name))
            continue;
        const QByteArray from = rootName + '/' + item.relative;
        const QByteArray to = backup + '/' + item.relative;
        struct stat st;
        if (::lstat(from.constData(), &st) != 0 || S_ISDIR(st.st_mode) != item.folder) {
            *why = QStringLiteral("cannot read ") + quoted(from);
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            if (::mkdir(to.constData(), 0700) != 0) {
                *why = QStringLiteral("cannot write ") + quoted(to) + QStringLiteral(": ") +
                       DiskSync::reason(errno);
                return false;
            }
            folders.emplace_back(to, st.st_mode & 07777);
        } else if (S_ISLNK(st.st_mode)) {
            if (::symlink(readLink(from).constData(), to.constData()) != 0) {
                *why = QStringLiteral("cannot write ") + quoted(to) + QStringLiteral(": ") +
                       DiskSync::reason(errno);
                return false;
            }
        } else if (S_ISREG(st.st_mode)) {
            if (linking && ::link(from.constData(), to.constData()) == 0) {
                ++counted.linked;
            } else {
                if (linking && errno == EXDEV)
                    linking = false;
                if (!copyFile(from, to, st.st_mode, buffer, &counted.copiedBytes, true, why))
                    return false;
                ++counted.copied;
            }
        } else {
            // Sockets, pipes and devices: a program makes them when it runs.
            qDebug() << "backup leaves out special file" << item.name;
            continue;
        }
        ++counted.entries;
        if (counts)
            *counts = counted;
        if (afterEntry)
            afterEntry(item.folder ? item.name + QLatin1Char('/') : item.name);
    }
    // The backup reaches the disk before the installation is touched. Each copy was flushed as it
    // was made. On the installation's own file system the journal keeps the order of what is done
    // to it: one flush of the backup's folder puts every folder and link made so far on the disk,
    // and no rename of the update can reach the disk before them. A backup on another file system
    // has no such order with the installation: each of its folders is flushed. Only the backup is
    // flushed: flushing the whole file system would wait for every other program's writes too.
    const bool sameDisk = ::stat(backup.constData(), &backupSt) == 0 && rootSt.st_dev == backupSt.st_dev;
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        if (!sameDisk && !DiskSync::syncFolder(QFile::decodeName(folder->first))) {
            *why = QStringLiteral("cannot flush backup ") + path + QStringLiteral(": ") +
                   DiskSync::reason(errno);
            return false;
        }
        if (folder->second != 0700 && ::chmod(folder->first.constData(), folder->second) != 0) {
            *why = QStringLiteral("cannot set the mode of ") + quoted(folder->first);
            return false;
        }
    }
    if (!DiskSync::syncFolder(path) || (!sameDisk && !DiskSync::syncFolder(QFileInfo(path).path()))) {
        *why = QStringLiteral("cannot flush backup ") + path + QStringLiteral(": ") + DiskSync::reason(errno);
        return false;
    }
    return true;
}

bool InstallBackup::remove(const QString &path)
{
    return removeTree(QFile::encodeName(path));
}

bool InstallBackup::list(const QString &path, QVector<Entry> *entries, QString *why, Access access)
{
    const QByteArray backup = QFile::encodeName(path);
    struct stat st;
    if (::lstat(backup.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        (access == Access::Owner && st.st_uid != ::geteuid())) {
        *why = QStringLiteral("not a backup folder of this user's own: ") + path;
        return false;
    }
    std::vector<TreeItem> items;
    if (!listFolder(backup, QByteArray(), items, why))
        return false;
    entries->clear();
    entries->reserve(int(items.size()));
    for (const TreeItem &item : items) {
        Entry entry;
        entry.relative = item.name;
        entry.path = backup + '/' + item.relative;
        if (::lstat(entry.path.constData(), &entry.st) != 0) {
            *why = QStringLiteral("cannot read ") + quoted(entry.path);
            return false;
        }
        entries->append(entry);
    }
    return true;
}

InstallBackup::Restore InstallBackup::restore(const Entry &entry, const QString &target,
                                              const QString &partial, QString *why)
{
    const QByteArray to = QFile::encodeName(target);
    if (holdsEntry(entry, to))
        return Restore::Unchanged;
    const QByteArray beside = QFile::encodeName(partial);
    // A partial file that a dead run left here.
    ::unlink(beside.constData());
    bool ok = false;
    if (S_ISLNK(entry.st.st_mode)) {
        const QByteArray link = readLink(entry.path);
        ok = !link.isEmpty() && ::symlink(link.constData(), beside.constData()) == 0;
        if (!ok)
            *why = QStringLiteral("cannot write ") + partial + QStringLiteral(": ") + DiskSync::reason(errno);
    } else if (S_ISREG(entry.st.st_mode)) {
        std::vector<char> buffer;
        ok = ::link(entry.path.constData(), beside.constData()) == 0 ||
             copyFile(entry.path, beside, entry.st.st_mode, buffer, nullptr, false, why);
    } else {
        *why = QStringLiteral("not a file or link in the backup");
    }
    if (!ok)
        return Restore::Failed;
    if (::rename(beside.constData(), to.constData()) != 0) {
        *why =
            QStringLiteral("cannot put in place ") + target + QStringLiteral(": ") + DiskSync::reason(errno);
        ::unlink(beside.constData());
        return Restore::Failed;
    }
    return Restore::Restored;
}
