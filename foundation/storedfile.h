#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

// A file the program stores, replaced whole and only once its new bytes are on disk.
//
// Why not QSaveFile: its buffered writes report success while the bytes still sit in memory,
// its commit() renames the temporary file over the old one even when the flush at the close
// failed (a full disk turns a stored file into an empty or cut one), and it syncs without
// looking at the sync's result (so a checked sync of our own would sync every file twice).
// Here the new bytes go to a temporary file beside the stored one, every write goes straight
// to it (unbuffered), the file is synced once and the sync checked, and only then renamed into
// place; on any failure the temporary file is removed and the earlier file stays as it was.
// The new file keeps the earlier file's permissions (the umask's default for a new one); a
// stored file that is a symbolic link is replaced where the link points.
//
//     StoredFile file(path);
//     if (!file.open() || !file.write(bytes) || !file.commit())
//         qWarning() << file.errorString();           // the earlier file is unchanged
//
// or in one call: StoredFile::replace(path, bytes, &why).
class StoredFile
{
public:
    explicit StoredFile(const QString &path);
    ~StoredFile();
    StoredFile(const StoredFile &) = delete;
    StoredFile &operator=(const StoredFile &) = delete;

    bool open();
    // All of `bytes` or false.
    bool write(const QByteArray &bytes);
    // Synced, checked, then renamed over the stored file. False (the earlier file kept) when any
    // write, the sync or the rename failed.
    bool commit();
    // Drops what was written; the earlier file stays.
    void cancel();

    // The stored file's path (as given).
    QString fileName() const { return mPath; }
    // Why the last step failed.
    QString errorString() const { return mError; }

    // The whole file in one step.
    static bool replace(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // Puts the stored file at from also at to, never replacing a file there: a hard link where
    // both lie on one file system (nothing is copied), a copy otherwise. Stored files are only
    // ever replaced whole, never written into, so the two names may share one file.
    static bool linkOrCopy(const QString &from, const QString &to);

    // QSettings::sync() with the same promise for an INI file: Qt's writer replaces the file even
    // when its bytes did not reach the disk, so the earlier file is kept under a second name
    // (a hard link) while it writes, the written file is checked to hold every key on a line of
    // its own, and put back when it does not. False (the earlier file in place, the user told)
    // when the file could not be written whole.
    // An earlier file that cannot be read (what a power cut can leave) is not put back: it is kept
    // aside as "<file>.damaged", the new file stays, and the user is told the file was damaged.
    static bool syncSettings(QSettings &ini);
    // Tells the user, once per file and program run, that a stored file was damaged and kept aside.
    static void tellDamaged(const QString &path, const QString &aside);

    // Tells the user, once per file and program run, that a file could not be written and the
    // earlier one was kept (from the event loop, never inside the caller's own work). `outcome`
    // says what that means for the user where it is more than the earlier file kept.
    static void tellNotWritten(const QString &path, const QString &why, const QString &outcome = QString());

private:
    bool fail(const QString &why);
    bool failErrno();
    void dropTemporary();

    QString mPath;
    QByteArray mTarget;    // where the new file goes: the path, or where its link points
    QByteArray mTemporary; // the temporary file's name while open
    int mFd = -1;
    QString mError;
    bool mFailed = false;
};
