#pragma once

#include <QList>
#include <QMutex>
#include <QString>

// Which files of the phone's upload folders the route server stored itself. The folders also
// hold files the program writes (the roster's student lists, a teacher's documents): the upload
// quota counts and removes only the server's own files. Each entry keeps the file's identity
// when it was stored (inode, change time, size); a file that no longer has it was written by
// someone else since and is no upload any more. The ledger is a small text file in the data
// directory, rewritten whole (to a new file, flushed, then renamed) after every change, so that
// uploads of earlier runs count too. Thread-safe.
class UploadLedger
{
public:
    // The ledger file of the data directory `root`.
    explicit UploadLedger(const QString &root);

    static const char kFileName[];

    struct Entry
    {
        QString path; // absolute
        qint64 size = 0;
        // The peer that stored it (HttpSession::peerKey); empty for a file stored before
        // uploads were told apart by peer, which no peer may remove.
        QString owner;
    };

    // Records the file just stored at `path` by `owner` as the newest (an entry of the same path
    // goes).
    void add(const QString &path, const QString &owner);
    // Forgets `path`.
    void remove(const QString &path);
    // The file of `from` was renamed to `to`: its entry follows it, owner and place in the order
    // kept.
    void move(const QString &from, const QString &to);
    // The entries whose files are still the ones stored, oldest stored first; entries of files
    // gone or written by someone else since are dropped.
    QList<Entry> current();

private:
    struct Record
    {
        QString path;
        quint64 inode = 0;
        qint64 changeNs = 0;
        qint64 size = 0;
        QString owner;
    };
    static bool identify(const QString &path, Record *record);
    void load();
    bool save();

    const QString mFile;
    QMutex mLock;
    QList<Record> mRecords;
};
