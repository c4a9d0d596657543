#include "updater/installbackup.h"

#include "updater/disksync.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kBackupPrefix[] = "AnswerBackup-";
// A file is read whole into one buffer, used again for every file (fresh memory for each file
// costs more than reading it); a larger one is copied a block at a time.
const size_t kWholeFile = size_t(256) << 10;
const qint64 kBackupBlock = qint64(1) << 20;

// The archive as one stream: what the zip writer gives in small pieces goes to the file in large
// writes. A stream cannot be written back into, so each entry's checksum and sizes follow its
// data instead of being patched into its header afterwards (which cost a seek and a write for
// every entry); the directory at the end of the archive holds them as before.
class ArchiveStream : public QIODevice
{
public:
    explicit ArchiveStream(const QString &path) : mFile(path) {}
    ~ArchiveStream() override { ArchiveStream::close(); }

    bool open(OpenMode mode) override
    {
        if (!mFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
        mBuffer.reserve(int(kBackupBlock));
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    void close() override
    {
        if (!isOpen())
            return;
        pushOut();
        mFile.close();
        QIODevice::close();
    }
    // Whether everything given reached the file, and if not, why (a full disk says so).
    bool failed() const { return mFailed; }
    QString failure() const { return mWhy; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (mFailed)
            return -1;
        if (mBuffer.size() + size > kBackupBlock && !pushOut())
            return -1;
        if (size >= kBackupBlock)
            return put(data, size) ? size : -1;
        mBuffer.append(data, int(size));
        return size;
    }

private:
    bool put(const char *data, qint64 size)
    {
        if (!mFailed && !DiskSync::writeAll(mFile.handle(), data, size, &mWhy))
            mFailed = true;
        return !mFailed;
    }
    bool pushOut()
    {
        const bool ok = put(mBuffer.constData(), mBuffer.size());
        mBuffer.resize(0);
        return ok;
    }

    QFile mFile;
    QByteArray mBuffer;
    bool mFailed = false;
    QString mWhy;
};

// One entry of the installation on its way into the archive.
struct BackupItem
{
    QString name;    // as in the archive; folders end in "/"
    QByteArray path; // on the disk
    bool folder = false;
    // Filled when it is read:
    bool skipped = false; // sockets, pipes and devices: no archive can keep them
    QString error;
    struct stat st = {};
    QByteArray link;   // a link's target
    size_t length = 0; // how much of the buffer holds a file's content
    int fd = -1;       // a large file, left open to be copied a block at a time
};

// The modification time as zip keeps it: the local time's fields. The fields are carried in a
// UTC date so that handing them to the zip writer converts nothing (a local date would read the
// time zone again for every field).
QDateTime zipTime(time_t seconds)
{
    struct tm local = {};
    if (!::localtime_r(&seconds, &local))
        return QDateTime(QDate(1980, 1, 1), QTime(0, 0), Qt::UTC);
    return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59)), Qt::UTC);
}

// Lists the folder's entries into items, each folder before what it holds, in name order.
bool listFolder(const QByteArray &folder, const QString &relative, std::vector<BackupItem> &items,
                QString *why)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        // A folder left out would be a folder the rollback cannot bring back.
        *why = QStringLiteral("cannot read ") + QFile::decodeName(folder);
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
        *why = QStringLiteral("cannot read ") + QFile::decodeName(folder);
        return false;
    }
    std::sort(children.begin(), children.end(),
              [](const Child &a, const Child &b) { return a.name < b.name; });
    for (const Child &child : children) {
        const QString childRelative =
            relative.isEmpty() ? child.name : relative + QLatin1Char('/') + child.name;
        const QByteArray path = folder + '/' + child.encoded;
        bool isFolder = child.type == DT_DIR;
        if (child.type == DT_UNKNOWN) {
            struct stat st;
            if (::lstat(path.constData(), &st) != 0) {
                *why = QStringLiteral("cannot read ") + QFile::decodeName(path);
                return false;
            }
            isFolder = S_ISDIR(st.st_mode);
        }
        BackupItem item;
        item.name = isFolder ? childRelative + QLatin1Char('/') : childRelative;
        item.path = path;
        item.folder = isFolder;
        items.push_back(std::move(item));
        if (isFolder && !listFolder(path, childRelative, items, why))
            return false;
    }
    return true;
}

// Reads what the archive keeps of one entry: its mode and time, and a file's content (into
// buffer) or a link's target. Links are never followed.
void readItem(BackupItem &item, std::vector<char> &buffer)
{
    if (::lstat(item.path.constData(), &item.st) != 0 || S_ISDIR(item.st.st_mode) != item.folder) {
        item.error = QStringLiteral("cannot read ") + QFile::decodeName(item.path);
        return;
    }
    if (S_ISLNK(item.st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t size = ::readlink(item.path.constData(), target.data(), size_t(target.size()));
        item.link = size < 0 ? QByteArray() : target.left(int(size));
        return;
    }
    if (!S_ISREG(item.st.st_mode)) {
        item.skipped = !item.folder;
        return;
    }
    item.fd = ::open(item.path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (item.fd < 0) {
        item.error = QStringLiteral("cannot copy ") + QFile::decodeName(item.path);
        return;
    }
    if (size_t(item.st.st_size) >= kWholeFile)
        return;
    // One more byte than the size asks for: a short read is the end of the file. A file that
    // grew since it was measured is copied a block at a time from its start.
    const size_t want = size_t(item.st.st_size) + 1;
    if (buffer.size() < want)
        buffer.resize(want);
    size_t length = 0;
    for (;;) {
        const ssize_t got = ::read(item.fd, buffer.data() + length, want - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got >= 0)
            length += size_t(got);
        if (got >= 0 && length == want && ::lseek(item.fd, 0, SEEK_SET) == 0)
            return;
        if (got < 0 || length == want)
            item.error = QStringLiteral("cannot copy ") + QFile::decodeName(item.path);
        break;
    }
    ::close(item.fd);
    item.fd = -1;
    item.length = length;
}

class BackupWriter
{
public:
    BackupWriter(QuaZip *zip, const std::function<void(const QString &)> &afterEntry)
        : mZip(zip), mAfterEntry(afterEntry), mInfo(QString())
    {
    }

    bool add(BackupItem &item, const std::vector<char> &buffer)
    {
        if (!item.error.isEmpty())
            return fail(item.error);
        if (item.skipped) {
            qDebug() << "backup leaves out special file" << item.name;
            return true;
        }
        mInfo.name = item.name;
        mInfo.dateTime = zipTime(item.st.st_mtime);
        // The whole mode, file type included, as unzip programs read it: the rollback tells
        // links and folders by it and gives every entry its mode back.
        mInfo.externalAttr = quint32(item.st.st_mode & 0xFFFF) << 16;
        // Stored, not compressed: the backup lives only while the installer runs, and compressing
        // it would take most of the time the whole update takes.
        QuaZipFile out(mZip);
        if (!out.open(QIODevice::WriteOnly, mInfo, nullptr, 0, 0))
            return fail(QStringLiteral("cannot add ") + item.name);
        bool ok = true;
        if (item.fd >= 0)
            ok = copyLarge(item, out);
        else if (item.length > 0)
            ok = out.write(buffer.data(), qint64(item.length)) == qint64(item.length);
        else if (!item.link.isEmpty())
            ok = out.write(item.link) == item.link.size();
        out.close();
        if (!ok || out.getZipError() != ZIP_OK)
            return fail(QStringLiteral("cannot add ") + item.name);
        if (mAfterEntry)
            mAfterEntry(item.name);
        return true;
    }

    QString error() const { return mError; }

private:
    bool copyLarge(const BackupItem &item, QuaZipFile &out)
    {
        QByteArray &block = mBlock;
        if (block.size() != int(kBackupBlock))
            block = QByteArray(int(kBackupBlock), Qt::Uninitialized);
        for (;;) {
            const ssize_t got = ::read(item.fd, block.data(), size_t(block.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0)
                return true;
            if (got < 0 || out.write(block.constData(), got) != got) {
                fail(QStringLiteral("cannot copy ") + QFile::decodeName(item.path));
                return false;
            }
        }
    }

    bool fail(const QString &why)
    {
        if (mError.isEmpty())
            mError = why;
        return false;
    }

    QuaZip *mZip;
    const std::function<void(const QString &)> &mAfterEntry;
    // Made once: a new one asks for the current time, and so the time zone, every time.
    QuaZipNewInfo mInfo;
    QByteArray mBlock;
    QString mError;
};

} // namespace

bool InstallBackup::prepareFolder(const QString &folder, QString *why)
{
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot make backup folder ") + folder;
        return false;
    }
    struct stat st;
    const QByteArray name = QFile::encodeName(folder);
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

QString InstallBackup::createFile(const QString &folder, const QString &tag, QString *why)
{
    QTemporaryFile file(folder + QLatin1Char('/') + QLatin1String(kBackupPrefix) + tag +
                        QStringLiteral("-XXXXXX.zip"));
    file.setAutoRemove(false);
    if (!file.open()) {
        *why = QStringLiteral("cannot make backup file in ") + folder + QStringLiteral(": ") +
               file.errorString();
        return QString();
    }
    return file.fileName();
}

QStringList InstallBackup::backupsIn(const QString &folder, const QString &tag)
{
    QStringList paths;
    const QStringList names =
        QDir(folder).entryList({QLatin1String(kBackupPrefix) + tag + QStringLiteral("-*.zip")},
                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        paths.append(folder + QLatin1Char('/') + name);
    return paths;
}

bool InstallBackup::isBackupName(const QString &path, const QString &tag)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String(kBackupPrefix) + tag + QLatin1Char('-')) &&
           name.endsWith(QLatin1String(".zip"));
}

bool InstallBackup::write(const QString &root, const QString &path,
                          const std::function<void(const QString &)> &afterEntry, QString *why)
{
    std::vector<BackupItem> items;
    if (!listFolder(QFile::encodeName(root), QString(), items, why))
        return false;

    ArchiveStream stream(path);
    if (!stream.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("cannot write backup ") + path;
        return false;
    }
    QuaZip zip(&stream);
    // Large installations need more than the 4 GB of the classic format.
    zip.setZip64Enabled(true);
    // Unix as the maker, so that zip readers take the modes and link types from the entries, and
    // UTF-8 names, so that every file name comes back as it was.
    zip.setOsCode(3);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        *why = QStringLiteral("cannot write backup ") + path;
        return false;
    }
    BackupWriter writer(&zip, afterEntry);
    bool added = true;
    std::vector<char> buffer;
    for (size_t i = 0; added && i < items.size(); ++i) {
        BackupItem &item = items[i];
        readItem(item, buffer);
        added = writer.add(item, buffer);
        if (item.fd >= 0)
            ::close(item.fd);
    }
    zip.close();
    stream.close();
    // A copy that failed because the backup could not be written says why the disk refused.
    const QString diskReason = stream.failed() ? QStringLiteral(": ") + stream.failure() : QString();
    if (!added) {
        *why = writer.error() +
               (diskReason.isEmpty() ? QString() : QStringLiteral(", backup ") + path + diskReason);
        return false;
    }
    if (zip.getZipError() != ZIP_OK || stream.failed()) {
        *why = QStringLiteral("cannot finish backup ") + path + diskReason;
        return false;
    }
    if (!DiskSync::syncFile(path) || !DiskSync::syncFolder(QFileInfo(path).path())) {
        *why = QStringLiteral("cannot flush backup ") + path + QStringLiteral(": ") +
               QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}
