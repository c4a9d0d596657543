#pragma once

#include "cloud/resultupload.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

// The upload line's files: the results waiting for the platform, one file a teacher and class in
// "<data>/uploads/<teacher>_<class>.json", and what cannot be sent, kept in "uploads/kept/".
//
// Nothing is lost: each file is replaced whole, and only once its new bytes are on disk, so a
// program ended mid-write or a full disk leaves the last complete file byte for byte. A file that
// no longer holds anything is removed, since what stays would be read back and sent again.
//
// What cannot be sent (a file of no teacher, a file of no known format, an entry without an id, a
// route or a class) is moved or written under "kept/", under a name that no save writes, logged,
// and the teacher is told once; so is a result that cannot be stored. Numbers written as text and
// routes in another case are read as what they say.
//
// Nothing is written or read while another program (another PC on the same home) holds the data
// folder (DataFolderLock): its files are not ours. The line asks mayWrite() before either.
class ResultStore : public QObject
{
    Q_OBJECT
public:
    // One entry of a stored file: the entry (its teacher the file's), and for a class test's the
    // key its answering was stored under and the record id stored with it (-1: none yet).
    struct StoredEntry
    {
        ResultUpload entry;
        QString answeringKey;
        int recordId = -1;
    };
    // Reads a stored file's text: false when it is of no known format. The entries that can be
    // sent go to *entries in the file's order; those without an id, a route or a class go to
    // *damaged as they stood.
    static bool readStored(const QByteArray &bytes, int teacher, QList<StoredEntry> *entries,
                           QJsonArray *damaged);
    // The text a save writes for these entries.
    static QByteArray storedBytes(const QList<StoredEntry> &entries);

    // Each route's word in the stored files and the path of its request below the platform's base.
    static const char *routeName(ResultUpload::Route route);
    static const char *routePath(ResultUpload::Route route);
    // "<teacher>_<class>", the name of a stored file without ".json".
    static QString fileKey(int teacher, int groupId);

    // "<data>/uploads" and its "kept".
    static QString folder();
    static QString keptFolder();

    using QObject::QObject;

    // Whether this program may write the data folder: false while another program holds it.
    bool mayWrite() const;
    // Writes the files ("<teacher>_<class>" and its entries in order) and removes those written or
    // read before that are not among them. False when any of it failed; the teacher is told once.
    bool write(const QMap<QString, QList<StoredEntry>> &files);
    // Reads the teacher's files into *entries, file by file in name order; the files of nobody,
    // those of no known format and the damaged entries are kept aside. False when no file was read.
    bool read(int teacher, QList<StoredEntry> *entries);
    // Keeps an entry that may never be sent (no teacher or no class) under "kept/".
    void keepAside(const StoredEntry &stored);

    // A new session hears again what went wrong with stored results.
    void resetNotices();

Q_SIGNALS:
    // Something the teacher must be told, as ResultUploadLine::notice().
    void notice(QString title, QString text, bool staysUntilClosed);

private:
    static QJsonObject storedJson(const StoredEntry &stored);
    // Writes entries (as stored) under "kept/", named after where they came from.
    void keepAside(const QJsonArray &entries, const QString &origin);
    // Moves a whole stored file there.
    void keepFileAside(const QString &path);
    QString keptPath(const QString &origin) const;
    // The teacher hears once per session that results were kept aside, or once that results
    // cannot be stored.
    void tellKeptAside();
    void tellNotStored(const QString &what, const QString &why);

    // The files written last time and those read, "<teacher>_<class>".
    QSet<QString> mFiles;
    bool mToldKeptAside = false;
    bool mToldNotStored = false;
};
