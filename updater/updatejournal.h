#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The marker of an update in progress, kept in the installer's folder of the installation. It
// names the backup and lists, before anything is written, every path the update will write and
// every folder it will make, each flushed to the disk first; so whenever the installer dies, the
// next start knows what to undo. It exists from before the first write until the installation is
// whole again (updated and on the disk, or rolled back).
//
// Text, one record a line: "answer-update 1", "backup <path>", then "<kind> <path>" with paths
// relative to the installation, percent-encoded so any name fits on a line. A last line without
// its line end was cut short by a crash: its entry was not yet written, so it is ignored.
class UpdateJournal
{
public:
    enum Kind : char {
        File = 'F',     // a file the update writes (a new one, or a replacement of an old one)
        Folder = 'D',   // a folder the update makes
        Restored = 'R', // a path a rollback writes back from the backup
    };
    using Record = QPair<Kind, QString>;

    struct Contents
    {
        bool valid = false;
        QString backupPath;
        QStringList files;
        QStringList folders;
        QStringList restored;
    };

    UpdateJournal() = default;
    ~UpdateJournal();
    UpdateJournal(const UpdateJournal &) = delete;
    UpdateJournal &operator=(const UpdateJournal &) = delete;

    // Writes a new marker naming the backup; it appears whole and on the disk, or not at all.
    bool create(const QString &markerPath, const QString &backupPath);
    // Opens an existing marker to add records (a rollback of a run that died).
    bool open(const QString &markerPath);
    // Appends the records and flushes them to the disk before returning.
    bool append(const QList<Record> &records);
    void close();
    bool isOpen() const { return mFd >= 0; }
    QString errorString() const { return mError; }

    static Contents read(const QString &markerPath);
    // Removes the marker and flushes its folder, so the removal is on the disk.
    static bool remove(const QString &markerPath);
    // The name a new marker is written under before it is renamed into place.
    static QString pendingPath(const QString &markerPath);

private:
    bool writeAll(const QByteArray &bytes);
    // Writes `bytes` as a new marker beside markerPath, flushes it and renames it over markerPath;
    // the marker stays open for appending.
    bool writeWhole(const QString &markerPath, const QByteArray &bytes);

    int mFd = -1;
    QString mError;
};
