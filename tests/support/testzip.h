#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes zip archives byte by byte, for tests that need what ordinary zip writers never make:
// names in a legacy code page without the UTF-8 mark, headers that lie about sizes, damaged
// data, archives that inflate a thousandfold. Entries are deflated (or stored) with zlib.
class TestZip
{
public:
    struct Entry
    {
        // The name exactly as stored; a name ending in "/" is a folder.
        QByteArray name;
        QByteArray data;
        bool deflate = true;
        // Marks the name as UTF-8 (bit 11 of the flags).
        bool utf8Name = false;
        // The unpacked size the headers claim; -1: the true one.
        qint64 declaredSize = -1;
        // One byte of the packed data turned over, so the checksum no longer matches.
        bool damaged = false;
    };

    void add(const Entry &entry) { mEntries.append(entry); }
    // A file entry with a UTF-8 name, marked as such.
    void add(const QString &name, const QByteArray &data, bool deflate = true);

    QByteArray bytes() const;
    bool write(const QString &path) const;

    // Raw deflate of data, as zip entries hold it.
    static QByteArray deflateRaw(const QByteArray &data);

private:
    QList<Entry> mEntries;
};
