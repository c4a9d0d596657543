/*
 * Keeps a tab-separated list of stored files on disk and checks it against the file system. The
 * public operations take the lock, load the whole list, work on it in memory and save it where
 * needed; load() and save() take no lock themselves and count on the caller holding it. identify()
 * supplies the inode, change time and size that add() and move() record and current() compares.
 */
#include "remote/uploadledger.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

const char UploadLedger::kFileName[] = "phone_uploads.ledger";

UploadLedger::UploadLedger(const QString &root) : mFile(root + QLatin1Char('/') + QLatin1String(kFileName)) {}

// lstat() does not follow a symbolic link, so a link fails the regular-file test just as a folder
// does. On failure the record stays untouched; the owner is left to the caller.
bool UploadLedger::identify(const QString &path, Record *record)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    record->path = path;
    record->inode = quint64(status.st_ino);
    // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007.
    record->changeNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    record->size = qint64(status.st_size);
    return true;
}

void UploadLedger::load()
{
    // Read afresh each time: the file, not this object, is what holds the uploads of every run.
    mRecords.clear();
    QFile file(mFile);
    // A ledger that cannot be opened counts as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // One line a file: inode, change time in ns, size, path (percent-encoded: a name may hold a
    // tab or a line break), and the peer that stored it (lines of earlier runs may lack it).
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        const QStringList parts = line.split(QLatin1Char('\t'));
        // A line skipped here is gone from the file after the next save().
        if (parts.size() != 4 && parts.size() != 5)
            continue;
        Record record;
        record.inode = parts.at(0).toULongLong();
        record.changeNs = parts.at(1).toLongLong();
        record.size = parts.at(2).toLongLong();
        record.path = QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(3).toLatin1()));
        if (parts.size() == 5)
            record.owner = QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(4).toLatin1()));
        mRecords << record;
    }
}

bool UploadLedger::save()
{
    // The old ledger stays in place until commit() succeeds, so a failed write leaves its entries
    // on disk.
    QSaveFile file(mFile);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("upload ledger not written: %1").arg(file.errorString());
        return false;
    }
    QByteArray text;
    for (const Record &record : qAsConst(mRecords)) {
        text += QByteArray::number(record.inode) + '\t' + QByteArray::number(record.changeNs) + '\t' +
                QByteArray::number(record.size) + '\t' + record.path.toUtf8().toPercentEncoding() + '\t' +
                record.owner.toUtf8().toPercentEncoding() + '\n';
    }
    if (file.write(text) != text.size() || !file.flush() || !file.commit()) {
        qWarning().noquote() << QStringLiteral("upload ledger not written: %1").arg(file.errorString());
        return false;
    }
    return true;
}

void UploadLedger::add(const QString &path, const QString &owner)
{
    QMutexLocker lock(&mLock);
    load();
    // Backwards, so that a removal shifts only entries already looked at.
    for (int i = mRecords.size() - 1; i >= 0; --i) {
        if (mRecords.at(i).path == path)
            mRecords.removeAt(i);
    }
    Record record;
    if (identify(path, &record)) {
        record.owner = owner;
        mRecords << record;
    }
    save();
}

void UploadLedger::remove(const QString &path)
{
    QMutexLocker lock(&mLock);
    load();
    bool changed = false;
    for (int i = mRecords.size() - 1; i >= 0; --i) {
        if (mRecords.at(i).path == path) {
            mRecords.removeAt(i);
            changed = true;
        }
    }
    if (changed)
        save();
}

void UploadLedger::move(const QString &from, const QString &to)
{
    QMutexLocker lock(&mLock);
    load();
    for (Record &record : mRecords) {
        if (record.path != from)
            continue;
        // A rename changes the file's change time: its identity is taken anew.
        Record moved;
        // A rename keeps the inode; a different file at the new path leaves the entry as it was.
        if (identify(to, &moved) && moved.inode == record.inode) {
            moved.owner = record.owner;
            record = moved;
        }
    }
    save();
}

QList<UploadLedger::Entry> UploadLedger::current()
{
    QMutexLocker lock(&mLock);
    load();
    QList<Entry> entries;
    QList<Record> kept;
    for (const Record &record : qAsConst(mRecords)) {
        Record now;
        // Overwriting 100 bytes in place with 100 others keeps inode and size, but the change time
        // differs.
        if (!identify(record.path, &now) || now.inode != record.inode || now.changeNs != record.changeNs ||
            now.size != record.size)
            continue;
        kept << record;
        entries << Entry{record.path, record.size, record.owner};
    }
    // Equal counts mean that nothing was dropped, and the file needs no rewriting.
    if (kept.size() != mRecords.size()) {
        mRecords = kept;
        save();
    }
    return entries;
}
