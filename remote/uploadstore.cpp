#include "remote/uploadstore.h"

#include "foundation/pathguard.h"
#include "foundation/peerdiskbudget.h"
#include "platform/httpsession.h"
#include "remote/multipartupload.h"
#include "remote/phoneform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <memory>

namespace {

// Uploads are stored one at a time: the room each one makes is its own.
QMutex &uploadLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

const QLatin1String UploadStore::kPhoneOwner("phone in use");

UploadStore::UploadStore(const QString &root) : mRoot(root), mLedger(mRoot)
{
    // The private copies of what the phone pushes share the budget with the uploads.
    PeerDiskBudget::setUploadsCounter(this, [this] { return uploadsKept(); });
}

UploadStore::~UploadStore()
{
    PeerDiskBudget::clearUploadsCounter(this);
}

void UploadStore::setUploadsRemovedHandler(std::function<void(const QStringList &)> handler)
{
    mOnUploadsRemoved = std::move(handler);
}

qint64 UploadStore::uploadsKept()
{
    qint64 total = reservedBytes();
    for (const UploadLedger::Entry &file : mLedger.current())
        total += file.size;
    return total;
}

UploadStore::Result UploadStore::store(HttpSession &session, const QString &path,
                                       const std::function<QString()> &ownerOf)
{
    const auto failed = [&path](int status, const QString &reason) {
        qWarning().noquote() << QStringLiteral("upload to %1 not stored (%2): %3")
                                    .arg(PhoneForm::logText(path))
                                    .arg(status)
                                    .arg(reason);
        return Result{status, reason};
    };
    const std::unique_ptr<QIODevice> body = session.openRequestBody();
    if (!body)
        return failed(500, QStringLiteral("its body cannot be read"));
    MultipartUpload upload(body.get(), MultipartUpload::boundaryOf(
                                           session.requestHeader().value(QStringLiteral("Content-Type"))));
    QString why;
    if (!upload.parse(&why))
        return failed(400, why);
    // Stored under the name as sent, or not at all: a name cut or mangled is a file the phone
    // cannot find.
    // The name said back no longer than a name may be.
    const QString name = PhoneForm::logText(upload.fileName().left(MultipartUpload::kMaxNameBytes));
    if (!upload.isNameStorable(&why))
        return failed(400, QStringLiteral("file name \"%1\" refused (%2)").arg(name, why));
    // Only the name's last component counts; what is left must still stay in the route's folder.
    const QString folder = mRoot + path;
    const QString target = pathInsideFolder(folder, upload.baseName(), &why);
    if (target.isEmpty())
        return failed(400, QStringLiteral("file name \"%1\" refused (%2)").arg(name, why));
    const qint64 bytes = upload.dataEnd() - upload.dataBegin();
    const QString owner = ownerOf();
    QString stored;
    quint64 reservation = 0;
    {
        // Only the room is taken under the lock; the bytes go to the disk outside it, so that a
        // small file does not wait for a large one being written.
        QMutexLocker lock(&uploadLock());
        if (!QDir().mkpath(folder))
            return failed(500, QStringLiteral("its folder cannot be made"));
        QString moveAside;
        stored = storedName(target, owner, &moveAside);
        if (stored.isEmpty())
            return failed(507, QStringLiteral("no free name beside \"%1\"").arg(name));
        if (!makeRoom(stored, bytes, owner, &why))
            return failed(507, why);
        // Another's file under the phone's name is kept, under a name of its own: the phone's
        // next showing of the name must show what the phone pushed.
        // (Unless the room it made took that file.)
        if (!moveAside.isEmpty() && QFileInfo(stored).isFile()) {
            if (!QFile::rename(stored, moveAside))
                return failed(500, QStringLiteral("the file named so cannot be moved aside"));
            mLedger.move(stored, moveAside);
            qInfo().noquote() << QStringLiteral("upload of the phone in use: %1 kept beside as %2")
                                     .arg(PhoneForm::logText(stored), PhoneForm::logText(moveAside));
        }
        QMutexLocker reserved(&mReservedLock);
        reservation = mNextReservation++;
        mReserved.insert(reservation, Reservation{bytes, owner, stored});
    }
    const auto release = [this, reservation] {
        QMutexLocker reserved(&mReservedLock);
        mReserved.remove(reservation);
    };
    if (stored != target)
        qInfo().noquote() << QStringLiteral("%1 is another's upload: kept, this one stored beside it")
                                 .arg(PhoneForm::logText(target));
    qInfo().noquote() << QStringLiteral("write content to: ") + PhoneForm::logText(stored);
    if (!upload.writeTo(stored, &why)) {
        release();
        return failed(
            500, QStringLiteral("%1 cannot be written: %2").arg(PhoneForm::logText(upload.baseName()), why));
    }
    {
        QMutexLocker lock(&uploadLock());
        mLedger.add(QFileInfo(stored).absoluteFilePath(), owner);
        release();
    }
    return Result();
}

QString UploadStore::storedName(const QString &target, const QString &owner, QString *moveAside)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    bool writing = false;
    {
        QMutexLocker reserved(&mReservedLock);
        for (const Reservation &other : qAsConst(mReserved))
            writing = writing || other.target == target;
    }
    // Only a regular file there is someone's (what else stands there fails the write as before).
    const QFileInfo there(target);
    if (!writing && (!there.isFile() || there.isSymLink()))
        return target;
    QString heldBy;
    bool known = false;
    for (const UploadLedger::Entry &file : mLedger.current()) {
        if (file.path == absolute) {
            heldBy = file.owner;
            known = true;
        }
    }
    if (!writing && known && heldBy == owner)
        return target;
    const QString beside = freeNameBeside(target);
    // The phone in use keeps its name: what stood there moves beside it (a file being written
    // cannot move, and this upload goes beside it instead).
    if (owner == kPhoneOwner && !writing && !beside.isEmpty()) {
        *moveAside = beside;
        return target;
    }
    return beside;
}

QString UploadStore::freeNameBeside(const QString &target) const
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    // "name (2).ext": the number before the last suffix, a leading dot belonging to the name.
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        dot = name.size();
    QSet<QString> writing;
    {
        QMutexLocker reserved(&mReservedLock);
        for (const Reservation &other : mReserved)
            writing.insert(other.target);
    }
    for (int number = 2; number < 1000; ++number) {
        const QString mark = QStringLiteral(" (%1)").arg(number);
        QString stem = name.left(dot);
        const QString suffix = name.mid(dot);
        // Within the bound of a name's bytes: the stem gives way.
        while (!stem.isEmpty() && (stem + mark + suffix).toUtf8().size() > MultipartUpload::kMaxNameBytes)
            stem.chop(1);
        const QString candidate = folder + QLatin1Char('/') + stem + mark + suffix;
        const QFileInfo there(candidate);
        if (!there.exists() && !there.isSymLink() && !writing.contains(candidate))
            return candidate;
    }
    return QString();
}

qint64 UploadStore::reservedBytes() const
{
    QMutexLocker reserved(&mReservedLock);
    qint64 total = 0;
    for (const Reservation &upload : mReserved)
        total += upload.bytes;
    return total;
}

bool UploadStore::makeRoom(const QString &target, qint64 bytes, const QString &owner, QString *why)
{
    const auto refuse = [&target, why](const QString &reason) {
        *why = reason;
        qWarning().noquote()
            << QStringLiteral("upload to %1 refused (507): %2").arg(PhoneForm::logText(target), reason);
        return false;
    };
    // The file it replaces is written beside it first: both are on the disk for a moment, and so
    // are the uploads still being written.
    qint64 inFlight = 0;
    qint64 ownInFlight = 0;
    {
        QMutexLocker reserved(&mReservedLock);
        for (const Reservation &upload : qAsConst(mReserved)) {
            inFlight += upload.bytes;
            if (upload.owner == owner)
                ownInFlight += upload.bytes;
        }
    }
    QString reason;
    if (!PeerDiskBudget::admitsFloor(QFileInfo(target).absolutePath(), bytes + inFlight, &reason))
        return refuse(QStringLiteral("no room on the disk: %1").arg(reason));
    const qint64 quota = PeerDiskBudget::budgetBytes();
    if (bytes > quota)
        return refuse(QStringLiteral("%1 bytes, over the upload quota of %2").arg(bytes).arg(quota));
    const bool phone = owner == kPhoneOwner;
    // A device that is not the phone in use keeps at most its share of the room.
    const qint64 share = phone ? quota : quota / kPeerShareParts;
    if (bytes > share)
        return refuse(QStringLiteral("%1 bytes, over a device's share of %2 of the upload quota")
                          .arg(bytes)
                          .arg(share));
    // Only what this server stored counts, with the private copies kept of what the phone
    // pushed: the folders also hold the program's own files (the roster's student lists,
    // documents), which are never counted nor removed. Copies are in use and never go here.
    // What may go, oldest first: for the phone in use the other peers' files, then its own; for
    // any other peer its own only (a file of unknown owner, of an earlier version, never goes).
    QList<UploadLedger::Entry> own;
    QList<UploadLedger::Entry> others;
    qint64 total = PeerDiskBudget::copyBytes() + inFlight;
    qint64 ownBytes = ownInFlight;
    const QString replaced = QFileInfo(target).absoluteFilePath();
    for (const UploadLedger::Entry &file : mLedger.current()) {
        // The owner's own file of the name is replaced (another's there is moved aside and counts).
        if (file.path == replaced && file.owner == owner)
            continue;
        total += file.size;
        if (file.owner == owner) {
            own << file;
            ownBytes += file.size;
        } else if (phone && !file.owner.isEmpty()) {
            others << file;
        }
    }
    QList<UploadLedger::Entry> victims;
    qint64 freed = 0;
    qint64 ownFreed = 0;
    // First the peer's own oldest, until it is within its share.
    int nextOwn = 0;
    while (ownBytes - ownFreed + bytes > share && nextOwn < own.size()) {
        victims << own.at(nextOwn);
        ownFreed += own.at(nextOwn).size;
        ++nextOwn;
    }
    if (ownBytes - ownFreed + bytes > share)
        return refuse(QStringLiteral("this device's share of %1 of the upload quota is taken by uploads "
                                     "being written")
                          .arg(share));
    freed = ownFreed;
    const QList<UploadLedger::Entry> candidates = others + own.mid(nextOwn);
    for (int i = 0; total - freed + bytes > quota && i < candidates.size(); ++i) {
        victims << candidates.at(i);
        freed += candidates.at(i).size;
    }
    if (total - freed + bytes > quota)
        return refuse(QStringLiteral("no room under the upload quota of %1").arg(quota));
    QStringList removed;
    for (const UploadLedger::Entry &file : qAsConst(victims)) {
        if (!QFile::remove(file.path)) {
            qWarning().noquote()
                << QStringLiteral("upload quota: cannot remove %1").arg(PhoneForm::logText(file.path));
            freed -= file.size;
            continue;
        }
        mLedger.remove(file.path);
        removed << QFileInfo(file.path).fileName();
        qInfo().noquote() << QStringLiteral(
                                 "upload quota of %1 bytes: removed the oldest upload %2 (%3 bytes)")
                                 .arg(quota)
                                 .arg(PhoneForm::logText(file.path))
                                 .arg(file.size);
    }
    if (!removed.isEmpty() && mOnUploadsRemoved)
        mOnUploadsRemoved(removed);
    if (total - freed + bytes > quota)
        return refuse(QStringLiteral("no room under the upload quota of %1").arg(quota));
    return true;
}
