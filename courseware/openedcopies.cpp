#include "courseware/openedcopies.h"

#include "foundation/datadir.h"
#include "foundation/peerdiskbudget.h"
#include "platform/openablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <sys/stat.h>

namespace OpenedCopies {

namespace {

// What makes a file the same file: a replaced or rewritten one differs in one of these.
struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const Identity &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
};

bool identify(const QString &path, Identity *identity)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    identity->device = quint64(status.st_dev);
    identity->inode = quint64(status.st_ino);
    identity->size = qint64(status.st_size);
    identity->modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity->changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return true;
}

struct Copy
{
    QString source;
    Identity identity;
    qint64 bytes = 0;
    int holders = 0;
    // Its source was replaced since: no one gets it any more.
    bool stale = false;
};

struct Registry
{
    QMutex lock;
    // By the copy's path.
    QHash<QString, Copy> copies;
    // The folders whose leftovers of earlier runs are gone.
    QSet<QString> swept;
};

Registry &registry()
{
    static Registry all;
    return all;
}

// The copy's own folder goes with it (PrivateCopy makes one for each).
void removeCopy(const QString &copy, qint64 bytes)
{
    QDir(QFileInfo(copy).absolutePath()).removeRecursively();
    PeerDiskBudget::addCopyBytes(-bytes);
}

// Under the lock: the kept copy of the file as it is now, empty when none.
QString keptCopy(Registry &all, const QString &source, const Identity &now)
{
    for (auto it = all.copies.begin(); it != all.copies.end(); ++it) {
        if (it->source == source && !it->stale && it->identity == now && QFileInfo::exists(it.key()))
            return it.key();
    }
    return QString();
}

// Under the lock: copies of an earlier state of the file are no one's to take any more; those
// no one holds go now.
void dropStale(Registry &all, const QString &source, const Identity &now)
{
    for (auto it = all.copies.begin(); it != all.copies.end();) {
        if (it->source == source && !(it->identity == now && QFileInfo::exists(it.key()))) {
            it->stale = true;
            if (it->holders == 0) {
                removeCopy(it.key(), it->bytes);
                it = all.copies.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// Under the lock, once per folder: what an earlier run left.
void sweep(Registry &all, const QString &folder)
{
    if (all.swept.contains(folder))
        return;
    all.swept.insert(folder);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        bool ours = false;
        for (auto it = all.copies.constBegin(); it != all.copies.constEnd() && !ours; ++it)
            ours = QFileInfo(it.key()).absolutePath() == entry.absoluteFilePath();
        if (!ours)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

QString folder()
{
    return DataDir::instance()->path + QStringLiteral("/opened");
}

QString acquire(const QString &source, const QString &into, const PrivateCopy::Check &check, QString *why)
{
    Registry &all = registry();
    Identity before;
    const bool known = identify(source, &before);
    qint64 reserved = 0;
    {
        QMutexLocker locker(&all.lock);
        sweep(all, into);
        if (known) {
            dropStale(all, source, before);
            const QString kept = keptCopy(all, source, before);
            if (!kept.isEmpty()) {
                ++all.copies[kept].holders;
                return kept;
            }
        }
    }
    // The room is held from the check until the copy is counted, so that copies made at the
    // same time cannot pass the budget together.
    const PrivateCopy::Room room = [&reserved, into](qint64 bytes, QString *whyNot) {
        QString reason;
        if (!PeerDiskBudget::admitsCopy(into, bytes, &reason)) {
            if (whyNot)
                *whyNot = QStringLiteral("no room for its copy: %1").arg(reason);
            return false;
        }
        reserved = bytes;
        PeerDiskBudget::addCopyBytes(bytes);
        return true;
    };
    QString copy = PrivateCopy::checked(source, into, check, why, room);
    // A document under another document's name is handed on as what its contents are.
    if (!copy.isEmpty()) {
        const QString named = OpenableFile::nameForContents(copy);
        const QString renamed = QFileInfo(copy).absolutePath() + QLatin1Char('/') + named;
        if (named != QFileInfo(copy).fileName() && QFile::rename(copy, renamed))
            copy = renamed;
    }
    Identity copied;
    if (copy.isEmpty() || !identify(copy, &copied)) {
        PeerDiskBudget::addCopyBytes(-reserved);
        return QString();
    }
    // Counted by what it holds.
    PeerDiskBudget::addCopyBytes(copied.size - reserved);
    QMutexLocker locker(&all.lock);
    Copy entry;
    entry.source = source;
    entry.identity = before;
    entry.bytes = copied.size;
    entry.holders = 1;
    // Replaced while it was copied: the copy holds the new contents, but no later show shares it.
    Identity after;
    const bool found = known && identify(source, &after);
    // A copy that is a link to the file itself changed only the file's change time.
    const bool linked = found && copied.device == before.device && copied.inode == before.inode;
    if (linked) {
        before.changedNs = after.changedNs;
        entry.identity = after;
    }
    entry.stale = !found || !(after == before);
    all.copies.insert(copy, entry);
    return copy;
}

void release(const QString &copy, bool keep)
{
    if (copy.isEmpty())
        return;
    Registry &all = registry();
    QMutexLocker locker(&all.lock);
    const auto it = all.copies.find(copy);
    if (it == all.copies.end())
        return;
    if (--it->holders > 0 || (keep && !it->stale))
        return;
    removeCopy(it.key(), it->bytes);
    all.copies.erase(it);
}

qint64 bytesNeededFor(const QString &source)
{
    Identity now;
    if (!identify(source, &now))
        return 0;
    Registry &all = registry();
    QMutexLocker locker(&all.lock);
    return keptCopy(all, source, now).isEmpty() ? now.size : 0;
}

bool admits(const QString &source, const QString &folder, QString *why)
{
    const qint64 bytes = bytesNeededFor(source);
    return bytes == 0 || PeerDiskBudget::admitsCopy(folder, bytes, why);
}

int count()
{
    Registry &all = registry();
    QMutexLocker locker(&all.lock);
    return all.copies.size();
}

} // namespace OpenedCopies
