#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

// What the installer's tests build and compare: archives written entry by entry (names stored as
// given, so hostile names reach the installer as a download would bring them), folder trees with
// modes and links, and manifests of a tree to compare one with another.
namespace UpdaterTestKit {

struct Item
{
    enum Type { File, Folder, Link };
    QString path;    // the name in the archive, or the path below the tree's root
    QByteArray data; // a file's content, or a link's target
    Type type = File;
    int mode = -1;       // Unix permission bits; -1: none in the archive, the default on disk
    bool stored = false; // archive only: kept uncompressed (a damaged byte then fails only the checksum)
};

inline Item file(const QString &path, const QByteArray &data, int mode = -1)
{
    return Item{path, data, Item::File, mode, false};
}
inline Item folder(const QString &path, int mode = -1)
{
    return Item{path, QByteArray(), Item::Folder, mode, false};
}
inline Item linkItem(const QString &path, const QByteArray &target)
{
    return Item{path, target, Item::Link, -1, false};
}

// An installation as the installer finds it: a program, libraries with a link, settings with a
// private mode, an empty folder, a hidden file, and the installer's own folder.
QList<Item> sampleInstallation();
// An update of it: replaced, new and nested files, a folder entry, settings shipped without a mode,
// the installer's folder (never written) and a folder named like it with a capital letter.
QList<Item> sampleUpdate();

// Files enough that the installer unpacks them with several threads, spread over folders
// ("assets/set<i % 9>/item<i>.dat"), and the content of the i-th.
QList<Item> manyFiles(int count);
QByteArray manyFileContent(int i);

// Writes the archive; folder names should end in "/" as archivers write them.
bool writeArchive(const QString &zipPath, const QList<Item> &items);
// Flips one byte of the first place where marker occurs in the file.
bool damage(const QString &path, const QByteArray &marker);

// Makes the items under root (folders of files made as needed).
bool makeTree(const QString &root, const QList<Item> &items);

// Every entry below root, links not followed: path -> "file <size> <sha256> <mode>",
// "folder <mode>" or "link <target>".
QMap<QString, QString> manifest(const QString &root);
// The lines where two manifests differ, for a readable failure.
QStringList differences(const QMap<QString, QString> &expected, const QMap<QString, QString> &actual);

QByteArray readFile(const QString &path);
// The build's test program that runs the installer (see updaterunner.cpp).
QString runnerProgram();

// Collects the log lines of every thread while it lives.
class LogCatcher
{
public:
    LogCatcher();
    ~LogCatcher();
    QStringList lines() const;
    bool contains(const QString &text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static LogCatcher *sCurrent;
    mutable QMutex mMutex;
    QStringList mLines;
    QtMessageHandler mPrevious;
};

} // namespace UpdaterTestKit
