#pragma once

#include "remote/uploadledger.h"

#include <QHash>
#include <QLatin1String>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

class HttpSession;

// Where the phone's uploads go: the first file of a multipart body stored under the folder of
// its route in the data directory, under the name as sent (or a free name beside it when that
// name is another device's), within the disk's free-space floor and the upload quota that the
// private copies of what the phone pushes share (PeerDiskBudget). The oldest uploads that stand
// in the way are removed to make room; only files stored here count and go (the ledger). Stores
// run on the server's handler threads, several at once.
class UploadStore
{
public:
    // The ledger's owner of what the phone in use stored.
    static const QLatin1String kPhoneOwner;
    // A peer other than the phone in use keeps at most this part of the upload room (the budget
    // over it), so that no device fills the room the phone pushes into.
    static constexpr int kPeerShareParts = 4;

    // Stores below `root`, the data directory (without a trailing "/"), and counts what it keeps
    // into the budget for as long as it lives.
    explicit UploadStore(const QString &root);
    ~UploadStore();
    UploadStore(const UploadStore &) = delete;
    UploadStore &operator=(const UploadStore &) = delete;

    // How an upload went: 200 when stored; else its status (400 a body or a name that cannot be
    // stored as sent, 507 no room on the disk or under the budget, 500 a store that failed)
    // and the reason, which the reply carries.
    struct Result
    {
        int status = 200;
        QString reason;
    };
    // Stores the session's multipart body under the folder `path` (an upload folder). Whose it is
    // is asked once the body has been read: the phone in use may have changed meanwhile.
    Result store(HttpSession &session, const QString &path, const std::function<QString()> &ownerOf);

    // Told the file names of uploads that the quota removed to make room (on a handler thread).
    // Set before the first store.
    void setUploadsRemovedHandler(std::function<void(const QStringList &names)> handler);

private:
    // Makes room for `bytes` more in the upload folders: false (with *why) when the disk's free
    // space or the budget cannot give it, else true once the oldest uploads that stood in the way
    // are removed. Only files this server stored count and go (the ledger); the private copies
    // kept count too, but are in use and never go. `target` is the owner's own file that the
    // upload replaces, if any: it does not count. A peer other than the phone in use keeps at
    // most its share of the room and makes room with its own oldest files only; for the phone in
    // use the oldest files of the other peers go first, then its own. Nothing goes for an upload
    // that would still not fit. Uploads that are being written count with their whole size.
    bool makeRoom(const QString &target, qint64 bytes, const QString &owner, QString *why);
    // Where an upload of `owner` to `target` is stored (under the upload lock): the name itself
    // when it is free or the owner's own, else a free name beside it. For the phone in use the
    // name itself always, once another's file there has been moved beside it (see store);
    // *moveAside then names that file.
    QString storedName(const QString &target, const QString &owner, QString *moveAside);
    // A name beside `target` that no file has and no upload is writing: "name (2).ext", ...;
    // empty when none is left.
    QString freeNameBeside(const QString &target) const;
    qint64 reservedBytes() const;
    qint64 uploadsKept();

    const QString mRoot;
    UploadLedger mLedger;
    // The sizes of the uploads being written, by a number of their own: the room is taken under
    // the upload lock, the bytes are written outside it.
    mutable QMutex mReservedLock;
    struct Reservation
    {
        qint64 bytes = 0;
        QString owner;
        QString target;
    };
    QHash<quint64, Reservation> mReserved;
    quint64 mNextReservation = 1;
    std::function<void(const QStringList &)> mOnUploadsRemoved;
};
