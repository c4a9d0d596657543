#include "updater/updateunpacker.h"

#include "updater/disksync.h"
#include "updater/installpaths.h"
#include "updater/updatejournal.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Paths are listed in the marker and flushed in groups: each still reaches the disk before its
// entry is written, without a disk flush for every small file. A rollback brings back every
// listed file, written yet or not; a large group costs a crashed run only a longer rollback.
const int kRecordBatch = 256;
// An update of this many files or more is unpacked by several threads at once, each with its own
// reader of the archive and its own partial file per folder.
const int kParallelFrom = 64;
// ... or of a few big files: inflating is what takes the time there, one file per thread.
const qint64 kParallelFromBytes = qint64(64) << 20;

bool isLinkEntry(const QuaZipFileInfo64 &info)
{
    // The file type in the Unix mode, whatever system the archive names as its maker.
    return info.isSymbolicLink() || ((info.externalAttr >> 16) & 0170000) == 0120000;
}

// Opens the archive for reading, through device over its bytes in memory when it could be mapped
// (each reader needs a device of its own), else through the file.
bool openArchive(QuaZip &zip, QBuffer &device, const QByteArray &mappedBytes)
{
    // Names without the archive's UTF-8 flag are read as UTF-8 too, whatever the locale: bytes
    // that are not UTF-8 then show as U+FFFD, and such an entry is refused.
    zip.setFileNameCodec("UTF-8");
    if (!mappedBytes.isEmpty()) {
        device.setData(mappedBytes);
        zip.setIoDevice(&device);
    }
    return zip.open(QuaZip::mdUnzip);
}

// What a zip or zlib error code of an entry means, for the log.
QString zipReason(int code)
{
    switch (code) {
    case UNZ_CRCERROR:
        return QStringLiteral("checksum mismatch");
    case UNZ_BADZIPFILE:
        return QStringLiteral("bad zip structure");
    case UNZ_ERRNO:
        return QStringLiteral("read error: ") + QString::fromLocal8Bit(std::strerror(errno));
    case UNZ_INTERNALERROR:
        return QStringLiteral("unzip internal error");
    case UNZ_PARAMERROR:
        return QStringLiteral("unsupported entry");
    case Z_DATA_ERROR:
        return QStringLiteral("compressed data damaged");
    case Z_MEM_ERROR:
        return QStringLiteral("out of memory");
    case Z_BUF_ERROR:
    case Z_STREAM_ERROR:
        return QStringLiteral("compressed stream broken");
    default:
        return QStringLiteral("zip error %1").arg(code);
    }
}

} // namespace

UpdateUnpacker::UpdateUnpacker(const QString &root, UpdateJournal *journal, UpdateFailure *failure, Mode mode)
    : mRoot(root), mJournal(journal), mFailure(failure), mMode(mode), mShared(InstallPaths::isShared(root))
{
}

bool UpdateUnpacker::unpack(const QString &zipPath, const QString &targetDir)
{
    const bool reportProgress = bool(mProgress);
    qDebug() << zipPath << targetDir << "exists: " << QFile::exists(zipPath);
    // The archive is read from memory: the unpacker goes back and forth between its directory
    // and the entries, which through the file would be a seek and a read for every step.
    QFile archive(zipPath);
    QByteArray mappedBytes;
    if (archive.open(QIODevice::ReadOnly) && archive.size() > 0 && archive.size() < (qint64(1) << 31)) {
        if (uchar *data = archive.map(0, archive.size()))
            mappedBytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(archive.size()));
    }
    // The device outlives the reader that uses it.
    QBuffer mapped;
    QuaZip zip(zipPath);
    if (!openArchive(zip, mapped, mappedBytes)) {
        qDebug() << "open zip failed";
        mFailure->note(UpdateFailure::Cause::Damaged);
        return false;
    }
    const int n = zip.getEntriesCount();
    qDebug() << "entry count: " << n;
    // The marker lists paths relative to the installation, the only folder unpacked into.
    const QString base = QFileInfo(targetDir).canonicalFilePath();
    if (base.isEmpty() || base != mRoot) {
        qDebug() << "update failed, no installation folder" << targetDir;
        return false;
    }
    mRecorded = 0;
    mRecordedFolders.clear();
    UnpackScratch scratch;

    if (!zip.goToFirstFile()) {
        qDebug() << "update failed, zip is invalid";
        mFailure->note(UpdateFailure::Cause::Damaged);
        return false;
    }
    // Every name is judged before anything is written: a refused entry fails the update with the
    // installation untouched.
    QVector<PlannedEntry> plan;
    if (!planEntries(&zip, &plan)) {
        mFailure->note(UpdateFailure::Cause::Damaged);
        return false;
    }
    if (mMode == Mode::Update && !hasRoomFor(plan, base)) {
        mFailure->note(UpdateFailure::Cause::NoRoom);
        return false;
    }
    if (!zip.goToFirstFile()) {
        qDebug() << "update failed, zip is invalid";
        mFailure->note(UpdateFailure::Cause::Damaged);
        return false;
    }
    if (n > 0 && reportProgress)
        mProgress(10);
    const int threads = mMode == Mode::Update ? unpackers(plan) : 1;
    if (threads > 1)
        return unpackInParallel(plan, threads, mappedBytes, zipPath, base, reportProgress ? n : 0);

    bool allRestored = true;
    int acc = 0;
    for (int i = 0; i < plan.size(); ++i) {
        if (i > 0 && !zip.goToNextFile()) {
            qDebug() << "update failed, zip error";
            return false;
        }
        const PlannedEntry &entry = plan.at(i);
        if (entry.kind == EntryKind::Root || entry.kind == EntryKind::Refused)
            continue;
        // A file the update never touched is still the old one: it is left as it is. Folders
        // come back whole (their modes), which writes no file.
        if (mMode == Mode::Rollback && entry.kind != EntryKind::Folder &&
            !mRestoreOnly.contains(entry.relative))
            continue;
        // Listed before its write but never changed (the update stopped first, or could not
        // replace it): it is as the backup has it, and stays.
        if (mMode == Mode::Rollback && entry.kind == EntryKind::File &&
            sameAsEntry(base + QLatin1Char('/') + entry.relative, entry)) {
            acc += 90;
            continue;
        }
        if (entry.kind != EntryKind::Installer) {
            const bool folder = entry.kind == EntryKind::Folder;
            // Checked again right before the write: what is on the disk now decides.
            const QString problem = InstallPaths::linkProblem(base, entry.relative, !folder);
            bool written = problem.isEmpty() && recordUpTo(plan, i);
            if (!problem.isEmpty())
                qDebug() << "refused entry" << entry.name << problem;
            else if (!written)
                qDebug() << "cannot write marker" << mJournal->errorString();
            const QString dest = base + QLatin1Char('/') + entry.relative + (folder ? "/" : "");
            if (written && mMode == Mode::Update)
                mTouched = true;
            written = written && extractOneFile(&zip, entry, dest, scratch);
            // A failed update leaves what it wrote for the rollback, which renames the backup's
            // file over each replaced one: no file of the installation is ever missing meanwhile.
            if (!written && mMode == Mode::Update) {
                mFailure->note(scratch.why.startsWith(QLatin1String("damaged"))
                                   ? UpdateFailure::Cause::Damaged
                                   : UpdateFailure::ofError(errno));
                qDebug().noquote() << "update failed, extract" << entry.name << scratch.why;
                return false;
            }
            if (!written) {
                // A rollback brings back all it can: one entry that fails stops nothing else.
                qDebug().noquote() << "rollback failed to restore" << entry.name << scratch.why;
                allRestored = false;
                continue;
            }
            checkpoint(mMode == Mode::Update ? QStringLiteral("entry-written")
                                             : QStringLiteral("rollback-entry"),
                       entry.name);
        }
        acc += 90;
        if (n > 0 && reportProgress)
            mProgress(acc / n + 10);
    }

    zip.close();
    if (zip.getZipError() != UNZ_OK) {
        qDebug() << "update failed, zip error";
        return false;
    }
    if (mMode == Mode::Rollback && allRestored)
        qDebug() << "rollback restored the touched files";
    return allRestored;
}

int UpdateUnpacker::unpackers(const QVector<PlannedEntry> &plan)
{
    int files = 0;
    qint64 bytes = 0;
    for (const PlannedEntry &entry : plan) {
        if (entry.kind == EntryKind::File) {
            ++files;
            bytes += entry.size;
        }
    }
    if (files < 2 || (files < kParallelFrom && bytes < kParallelFromBytes))
        return 1;
    return qBound(1, QThread::idealThreadCount(), kMostUnpackers);
}

bool UpdateUnpacker::unpackInParallel(const QVector<PlannedEntry> &plan, int threads,
                                      const QByteArray &mappedArchive, const QString &zipPath,
                                      const QString &base, int progressOf)
{
    // Every path goes into the marker before the first write, with one flush; a rollback then
    // brings back all of them, whichever were written.
    if (!recordUpTo(plan, 0, plan.size())) {
        qDebug() << "cannot write marker" << mJournal->errorString();
        return false;
    }
    mTouched = true;

    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    QMutex stepLock;
    // Entries that write nothing (the installer's own) count for the progress as done.
    int done = int(std::count_if(plan.cbegin(), plan.cend(), [](const PlannedEntry &entry) {
        return entry.kind != EntryKind::File && entry.kind != EntryKind::Folder;
    }));
    // Folders first and in order, by one thread: a folder is made and given its mode before
    // anything is written into it, as when one thread unpacks.
    const auto unpack = [&](int slot, bool foldersOnly) {
        QBuffer device;
        QuaZip zip(zipPath);
        if (!openArchive(zip, device, mappedArchive) || !zip.goToFirstFile()) {
            qDebug() << "update failed, zip error";
            failed = true;
            return;
        }
        UnpackScratch scratch;
        scratch.slot = slot;
        int at = 0;
        for (int i = foldersOnly ? 0 : next++; i < plan.size() && !failed; i = foldersOnly ? i + 1 : next++) {
            const PlannedEntry &entry = plan.at(i);
            const bool folder = entry.kind == EntryKind::Folder;
            if ((foldersOnly && !folder) || (!foldersOnly && entry.kind != EntryKind::File))
                continue;
            for (; at < i; ++at) {
                if (!zip.goToNextFile()) {
                    qDebug() << "update failed, zip error";
                    failed = true;
                    return;
                }
            }
            // Checked again right before the write: what is on the disk now decides.
            const QString problem = InstallPaths::linkProblem(base, entry.relative, !folder);
            if (!problem.isEmpty())
                qDebug() << "refused entry" << entry.name << problem;
            const QString dest = base + QLatin1Char('/') + entry.relative + (folder ? "/" : "");
            if (!problem.isEmpty() || !extractOneFile(&zip, entry, dest, scratch)) {
                mFailure->note(!problem.isEmpty() || scratch.why.startsWith(QLatin1String("damaged"))
                                   ? UpdateFailure::Cause::Damaged
                                   : UpdateFailure::ofError(errno));
                qDebug().noquote() << "update failed, extract" << entry.name
                                   << (problem.isEmpty() ? scratch.why : problem);
                failed = true;
                return;
            }
            const QMutexLocker locked(&stepLock);
            checkpoint(QStringLiteral("entry-written"), entry.name);
            ++done;
            if (progressOf > 0)
                mProgress(done * 90 / progressOf + 10);
        }
        zip.close();
        if (zip.getZipError() != UNZ_OK) {
            qDebug() << "update failed, zip error";
            failed = true;
        }
    };
    unpack(0, true);
    if (!failed) {
        std::vector<std::thread> workers;
        for (int slot = 1; slot < threads; ++slot)
            workers.emplace_back(unpack, slot, false);
        unpack(0, false);
        for (std::thread &worker : workers)
            worker.join();
    }
    // What was written stays for the rollback, as in the serial path.
    if (failed)
        return false;
    return true;
}

bool UpdateUnpacker::planEntries(QuaZip *zip, QVector<PlannedEntry> *plan) const
{
    for (bool more = true; more; more = zip->goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip->getCurrentFileInfo(&info)) {
            qDebug() << "update failed, zip is invalid";
            return false;
        }
        PlannedEntry entry{
            info.name,         InstallPaths::relativePath(info.name), EntryKind::File, info.getPermissions(),
            isLinkEntry(info), qint64(info.uncompressedSize),         info.crc};
        const bool folder = info.name.endsWith(QLatin1Char('/'));
        const bool link = entry.link;
        QString problem = InstallPaths::nameProblem(info.name);
        // Links come only from the backup, which holds the installation's own links.
        if (problem.isEmpty() && link && mMode == Mode::Update)
            problem = QStringLiteral("link");
        if (problem.isEmpty()) {
            if (entry.relative.isEmpty())
                entry.kind = EntryKind::Root;
            else if (InstallPaths::isInstallerPath(entry.relative))
                entry.kind = EntryKind::Installer;
            else {
                entry.kind = folder ? EntryKind::Folder : link ? EntryKind::Link : EntryKind::File;
                problem = InstallPaths::linkProblem(mRoot, entry.relative, !folder);
            }
        }
        if (!problem.isEmpty()) {
            if (mMode == Mode::Update) {
                qDebug() << "update failed, refused entry" << plan->size() + 1 << info.name << problem;
                return false;
            }
            qDebug() << "rollback skips entry" << info.name << problem;
            entry.kind = EntryKind::Refused;
        }
        plan->append(entry);
    }
    if (zip->getZipError() != UNZ_OK) {
        qDebug() << "update failed, zip is invalid";
        return false;
    }
    return true;
}

bool UpdateUnpacker::recordUpTo(const QVector<PlannedEntry> &plan, int index, int batch)
{
    // A rollback lists its paths only so that a partial file it leaves is found again: it goes
    // on without them rather than restore nothing.
    if (!mJournal->isOpen())
        return mMode == Mode::Rollback;
    if (index < mRecorded)
        return true;
    QList<UpdateJournal::Record> records;
    const int end = qMin(plan.size(), index + (batch < 0 ? kRecordBatch : batch));
    for (int i = index; i < end; ++i) {
        const PlannedEntry &entry = plan.at(i);
        if (entry.kind != EntryKind::File && entry.kind != EntryKind::Folder && entry.kind != EntryKind::Link)
            continue;
        const bool folder = entry.kind == EntryKind::Folder;
        if (mMode == Mode::Rollback) {
            if (!folder)
                records.append({UpdateJournal::Restored, entry.relative});
            continue;
        }
        // The folders this entry makes, so that a rollback removes them again.
        const QStringList parts = entry.relative.split(QLatin1Char('/'));
        for (int depth = 1; depth <= parts.size() - (folder ? 0 : 1); ++depth) {
            const QString made = parts.mid(0, depth).join(QLatin1Char('/'));
            if (!mRecordedFolders.contains(made) && !InstallPaths::exists(mRoot + QLatin1Char('/') + made)) {
                records.append({UpdateJournal::Folder, made});
                mRecordedFolders.insert(made);
            }
        }
        if (!folder)
            records.append({UpdateJournal::File, entry.relative});
    }
    mRecorded = end;
    return mJournal->append(records);
}

bool UpdateUnpacker::extractOneFile(QuaZip *zip, const PlannedEntry &planned, const QString &dest,
                                    UnpackScratch &scratch)
{
    scratch.why.clear();
    if (!zip || zip->getMode() != QuaZip::mdUnzip)
        return false;
    QuaZipFile entry(zip);
    if (!entry.open(QIODevice::ReadOnly) || zip->getZipError() != UNZ_OK) {
        scratch.why = QStringLiteral("damaged entry: ") + zipReason(zip->getZipError());
        return false;
    }
    const bool isFolder = dest.endsWith(QLatin1Char('/'));
    const QString folder = isFolder ? dest.chopped(1) : dest.left(dest.lastIndexOf(QLatin1Char('/')));
    // A folder this run has made or found once is not asked for again (folders are never
    // removed while the run writes).
    if (!scratch.folders.contains(folder)) {
        if (!QDir().mkpath(folder)) {
            scratch.why = QStringLiteral("cannot make folder ") + folder;
            return false;
        }
        if (mShared)
            openToGroup(folder);
        scratch.folders.insert(folder);
    }
    QFile::Permissions permissions = planned.permissions;
    // In a shared installation every member writes every folder (a later update, a rollback).
    if (isFolder && permissions && mShared)
        permissions |= QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup;
    if (isFolder) {
        if (!QFileInfo(folder).isDir()) {
            scratch.why = QStringLiteral("not a folder: ") + folder;
            return false;
        }
        if (permissions)
            QFile::setPermissions(folder, permissions);
        return true;
    }

    // Written beside the target and renamed over it: the target is never half written, a
    // running program keeps the file it has open, and nothing is written through the old file.
    const QString partial = InstallPaths::partialFile(folder, scratch.slot);
    const QByteArray partialName = QFile::encodeName(partial);
    if (planned.link) {
        ::unlink(partialName.constData());
        if (mMode == Mode::Update)
            return false;
        const QByteArray target = entry.readAll();
        entry.close();
        if (entry.getZipError() != UNZ_OK || target.isEmpty() ||
            ::symlink(target.constData(), partialName.constData()) != 0)
            return false;
    } else {
        QFile out(partial);
        // Unbuffered: each block goes to the disk as it is given, and a refusal says why.
        const QIODevice::OpenMode openMode =
            QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
        // A partial file that a dead run left in this folder is removed and the write tried again.
        if (!out.open(openMode) && (::unlink(partialName.constData()) != 0 || !out.open(openMode))) {
            scratch.why =
                QStringLiteral("cannot write ") + partial + QStringLiteral(": ") + out.errorString();
            return false;
        }
        // Large blocks: fewer calls through the unpacker and the file for every entry.
        QByteArray &buffer = scratch.buffer;
        if (buffer.size() != (1 << 18))
            buffer = QByteArray(1 << 18, Qt::Uninitialized);
        bool ok = true;
        while (ok && !entry.atEnd()) {
            const qint64 got = entry.read(buffer.data(), buffer.size());
            if (got <= 0) {
                scratch.why = QStringLiteral("damaged entry: ") + zipReason(entry.getZipError());
                ok = false;
            } else if (QString reason; !DiskSync::writeAll(out.handle(), buffer.constData(), got, &reason)) {
                // A full disk says so here.
                scratch.why = QStringLiteral("cannot write ") + partial + QStringLiteral(": ") + reason;
                ok = false;
            }
        }
        if (ok && zip->getZipError() != UNZ_OK) {
            scratch.why = QStringLiteral("damaged entry: ") + zipReason(zip->getZipError());
            ok = false;
        }
        out.close();
        entry.close();
        // A damaged entry shows at its end, as a checksum error on closing.
        if (ok && entry.getZipError() != UNZ_OK) {
            scratch.why = QStringLiteral("damaged entry: ") + zipReason(entry.getZipError());
            ok = false;
        }
        // An entry without permissions keeps the mode of the file it replaces (a program stays
        // executable); a new file gets the usual one.
        struct stat old;
        if (ok && permissions)
            ok = QFile::setPermissions(partial, permissions);
        else if (ok && ::lstat(QFile::encodeName(dest).constData(), &old) == 0 && S_ISREG(old.st_mode))
            ok = ::chmod(partialName.constData(), old.st_mode & 07777) == 0;
        if (!ok) {
            if (scratch.why.isEmpty())
                scratch.why = QStringLiteral("cannot set the mode of ") + partial;
            ::unlink(partialName.constData());
            return false;
        }
    }
    if (::rename(partialName.constData(), QFile::encodeName(dest).constData()) != 0) {
        scratch.why = QStringLiteral("cannot put in place ") + dest + QStringLiteral(": ") +
                      QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(partialName.constData());
        return false;
    }
    return true;
}

bool UpdateUnpacker::sameAsEntry(const QString &path, const PlannedEntry &entry)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        qint64(st.st_size) != entry.size)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    uLong crc = ::crc32(0L, Z_NULL, 0);
    QByteArray block(1 << 18, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = file.read(block.data(), block.size())) > 0)
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(got));
    return got == 0 && quint32(crc) == entry.crc;
}

bool UpdateUnpacker::hasRoomFor(const QVector<PlannedEntry> &plan, const QString &base)
{
    // Each file is written whole beside its target before it replaces it, and the replaced one
    // stays in the backup: the new bytes all need room, a block more each at most.
    qint64 needed = 0;
    for (const PlannedEntry &entry : plan) {
        if (entry.kind == EntryKind::File)
            needed += entry.size + 4096;
    }
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(base).constData(), &disk) != 0)
        return true; // unknown: the writes themselves tell
    const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    if (needed <= free)
        return true;
    qDebug().noquote() << QStringLiteral(
                              "update failed, not enough free space: it needs %1 bytes, %2 are free")
                              .arg(needed)
                              .arg(free);
    return false;
}

void UpdateUnpacker::openToGroup(const QString &folder) const
{
    // The folders this account made up to the installation, as a folder made under its umask
    // may have left them closed to the group; setgid hands the installation's group on.
    for (QString at = folder; at.size() > mRoot.size() && at.startsWith(mRoot); at = QFileInfo(at).path()) {
        struct stat st;
        const QByteArray name = QFile::encodeName(at);
        if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            break;
        if ((st.st_mode & 02070) != 02070)
            ::chmod(name.constData(), (st.st_mode & 07777) | 02070);
    }
}

QSet<QString> UpdateUnpacker::heldBy(const QString &zipPath) const
{
    QSet<QString> held;
    QuaZip zip(zipPath);
    if (zip.open(QuaZip::mdUnzip)) {
        QVector<PlannedEntry> plan;
        if (zip.goToFirstFile() && planEntries(&zip, &plan)) {
            for (const PlannedEntry &entry : qAsConst(plan))
                held.insert(entry.relative);
        }
        zip.close();
    }
    return held;
}

void UpdateUnpacker::checkpoint(const QString &step, const QString &detail) const
{
    if (mCheckpoint)
        mCheckpoint(step, detail);
}
