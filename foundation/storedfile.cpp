#include "foundation/storedfile.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/writetrouble.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StoredFile::StoredFile(const QString &path) : mPath(path) {}

StoredFile::~StoredFile()
{
    dropTemporary();
}

void StoredFile::dropTemporary()
{
    if (mFd < 0)
        return;
    ::close(mFd);
    mFd = -1;
    ::unlink(mTemporary.constData());
    mTemporary.clear();
}

bool StoredFile::fail(const QString &why)
{
    mFailed = true;
    mError = why;
    dropTemporary();
    return false;
}

bool StoredFile::failErrno()
{
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
}

namespace {

// The process's umask, read without changing it (umask() can only be read by setting it, which
// would race with other threads creating files).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    return 022;
}

} // namespace

bool StoredFile::open()
{
    dropTemporary();
    mFailed = false;
    mError.clear();
    // A link is followed to the file it names, so the link stays and its file is replaced.
    QFileInfo target(mPath);
    for (int depth = 0; depth < 40 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    if (target.isDir())
        return fail(QStringLiteral("%1 is a folder").arg(mPath));
    mTarget = QFile::encodeName(target.filePath());

    struct stat earlier
    {
    };
    mode_t mode = 0;
    if (::stat(mTarget.constData(), &earlier) == 0) {
        if (::access(mTarget.constData(), W_OK) != 0)
            return fail(QStringLiteral("the file %1 may not be written").arg(mPath));
        mode = earlier.st_mode & 07777;
    } else {
        mode = 0666 & ~currentUmask();
    }
    // Beside the stored file, so the rename stays on one file system; named after it, cut so the
    // temporary name fits where the stored name just fits.
    const int slash = mTarget.lastIndexOf('/');
    const int nameBytes = mTarget.size() - slash - 1;
    const int room = NAME_MAX - 7;
    QByteArray name = mTarget.left(slash + 1 + qMin(nameBytes, room)) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return failErrno();
    mFd = fd;
    mTemporary = name;
    if (::fchmod(mFd, mode) != 0)
        return failErrno();
    return true;
}

bool StoredFile::write(const QByteArray &bytes)
{
    if (mFailed || mFd < 0)
        return false;
    // Straight to the file: a write the disk refuses fails here, where its error is seen.
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(mFd, data, size_t(left));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return failErrno();
        }
        if (done == 0)
            return fail(QStringLiteral("only part of the data was written"));
        data += done;
        left -= done;
    }
    return true;
}

bool StoredFile::commit()
{
    if (mFailed || mFd < 0)
        return false;
    // The one sync: the blocks of a delayed allocation may still be refused here.
    if (::fsync(mFd) != 0 && errno != EINVAL)
        return failErrno();
    const int fd = mFd;
    mFd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int why = errno;
        ::unlink(mTemporary.constData());
        mTemporary.clear();
        errno = why;
        return failErrno();
    }
    if (::rename(mTemporary.constData(), mTarget.constData()) != 0) {
        const int why = errno;
        ::unlink(mTemporary.constData());
        mTemporary.clear();
        errno = why;
        return failErrno();
    }
    mTemporary.clear();
    return true;
}

void StoredFile::cancel()
{
    dropTemporary();
}

bool StoredFile::linkOrCopy(const QString &from, const QString &to)
{
    // A link to the file a link names, as a copy would read it.
    if (::linkat(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno != EEXIST && errno != ENOENT && QFile::copy(from, to);
}

bool StoredFile::replace(const QString &path, const QByteArray &bytes, QString *error)
{
    StoredFile file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok) {
        qWarning().noquote() << QStringLiteral("file not written, the earlier one kept: ") + path +
                                    QStringLiteral(": ") + file.errorString();
        if (error)
            *error = file.errorString();
    }
    return ok;
}

namespace {

// Whether an INI file as Qt writes it holds `keys` whole: one "key=value" line per key, the last
// line ended.
bool holdsKeys(const QString &path, int keys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys == 0;
    const QByteArray bytes = file.readAll();
    if (keys == 0)
        return true;
    if (!bytes.endsWith('\n'))
        return false;
    int lines = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.startsWith('[') && line.contains('='))
            ++lines;
    }
    return lines == keys;
}

// Whether the INI file at `path` reads as damaged (NUL bytes, random bytes, a cut line): Qt reads
// such a file with a format error, and keeps that status on every later sync of its object.
bool readsDamaged(const QString &path)
{
    QSettings probe(path, QSettings::IniFormat);
    probe.allKeys();
    return probe.status() == QSettings::FormatError;
}

} // namespace

bool StoredFile::syncSettings(QSettings &ini)
{
    if (ini.format() != QSettings::IniFormat) {
        ini.sync();
        return ini.status() == QSettings::NoError;
    }
    const QString path = ini.fileName();
    const QByteArray name = QFile::encodeName(path);
    const QByteArray kept = QFile::encodeName(path + QStringLiteral(".kept"));
    ::unlink(kept.constData());
    // The earlier file stays reachable under a second name while the new one is written.
    const bool guarded = ::link(name.constData(), kept.constData()) == 0;
    ini.sync();
    // Nothing written (nothing had changed): the file is the earlier one.
    struct stat now
    {
    }, before{};
    const bool unchanged = guarded && ::stat(name.constData(), &now) == 0 &&
                           ::stat(kept.constData(), &before) == 0 && now.st_ino == before.st_ino;
    // A format error speaks of what was read, not of what was written: a damaged earlier file
    // is replaced by the good new one, never put back over it.
    const bool written = ini.status() == QSettings::NoError || ini.status() == QSettings::FormatError;
    // Qt keeps an error status on the object for good: a file written anew is judged by what it
    // holds, not by an error of an earlier sync (which would put the earlier file back over
    // every later good one). Without a second name nothing tells a new file from the earlier one.
    const bool replaced = guarded && !unchanged;
    const bool whole = replaced ? holdsKeys(path, ini.allKeys().size())
                                : written && (unchanged || holdsKeys(path, ini.allKeys().size()));
    const bool damaged = guarded && !unchanged && readsDamaged(QFile::decodeName(kept));
    if (guarded) {
        if (unchanged) {
            // The file was not replaced (nothing changed, or a full disk refused the new one): the
            // second name goes. A rename onto a second name of the same file does nothing at all,
            // which would leave the copy behind.
            ::unlink(kept.constData());
        } else if (!whole && !damaged && ::rename(kept.constData(), name.constData()) == 0) {
            qWarning().noquote() << QStringLiteral(
                                        "settings not written whole, the earlier file put back: ") +
                                        path;
        } else if (damaged) {
            const QString aside = path + QStringLiteral(".damaged");
            ::rename(kept.constData(), QFile::encodeName(aside).constData());
            qWarning().noquote() << QStringLiteral("settings file was damaged, kept aside as ") + aside +
                                        (whole ? QStringLiteral(" and written anew: ")
                                               : QStringLiteral(", and the new one not written whole: ")) +
                                        path;
            tellDamaged(path, aside);
        } else {
            ::unlink(kept.constData());
        }
    }
    if (!whole) {
        qWarning().noquote() << QStringLiteral("settings not written: ") + path;
        tellNotWritten(path, QStringLiteral("磁盘空间不足或无法写入"));
    }
    return whole;
}

void StoredFile::tellDamaged(const QString &path, const QString &aside)
{
    static QSet<QString> told;
    if (told.contains(path) || !QCoreApplication::instance())
        return;
    told.insert(path);
    const QString text =
        QStringLiteral("本机文件已损坏：%1。已另存为 %2，并写入新的文件；其中原有的设置可能需要重新设置。")
            .arg(path, aside);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text] { AutoTimeoutMessageBox::warnUntilClosed(QStringLiteral("警告"), text); });
}

void StoredFile::tellNotWritten(const QString &path, const QString &why, const QString &outcome)
{
    // A data folder that refuses every new file is told of once, with the disk's own reason,
    // not once for each file the program stores.
    if (WriteTrouble::inDataFolder(path)) {
        const QString cause = WriteTrouble::causeIn(QFileInfo(path).absolutePath());
        if (!cause.isEmpty()) {
            WriteTrouble::tellDataFolder(cause);
            return;
        }
    }
    static QSet<QString> told;
    if (told.contains(path) || !QCoreApplication::instance())
        return;
    told.insert(path);
    const QString text =
        QStringLiteral("无法写入本机文件：%1（%2）。%3，请检查磁盘空间或数据存储路径。")
            .arg(path, why, outcome.isEmpty() ? QStringLiteral("原有文件保持不变") : outcome);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text] { AutoTimeoutMessageBox::warnUntilClosed(QStringLiteral("警告"), text); });
}
