// The archive unpacker declared in studentdata.h (the download queue unpacks the pet pictures
// with it).
//
// An archive is an outside file, so it is unpacked under bounds: its entry count, the bytes of
// all its files, and how far one entry may inflate from its packed size (server.ini). An archive
// past any of them, or one whose data is damaged, is refused whole: the entries are first
// streamed into a staging folder beside the files, and only a complete archive is moved into
// place, so a refused one leaves the destination as it was. Single entries that would leave the
// destination are refused one by one, as before, and the rest is unpacked.
#include "foundation/pathguard.h"
#include "foundation/serverconfig.h"
#include "foundation/studentdata.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Entries smaller than this are not held to the ratio: a short text packs far better than a
// picture and is harmless whatever its ratio.
constexpr qint64 kRatioFreeBytes = 1024 * 1024;
constexpr qint64 kUnzipChunk = 64 * 1024;

struct UnzipBounds
{
    qint64 totalBytes;
    qint64 entries;
    qint64 ratio;
};

UnzipBounds configuredUnzipBounds()
{
    return {ServerConfig::positiveNumber(ServerConfig::kUnzipMaxTotalBytes),
            ServerConfig::positiveNumber(ServerConfig::kUnzipMaxEntries),
            ServerConfig::positiveNumber(ServerConfig::kUnzipMaxRatio)};
}

bool inflatesTooFar(qint64 unpacked, qint64 packed, qint64 ratio)
{
    return unpacked > kRatioFreeBytes && double(unpacked) > double(ratio) * double(qMax<qint64>(packed, 1));
}

bool isLinkEntry(const QuaZipFileInfo64 &info)
{
    // The upper half of the external attributes holds the Unix mode of archives made on Unix.
    const quint32 mode = info.externalAttr >> 16;
    return (mode & 0170000u) == 0120000u;
}

// Why an entry must not be unpacked, or an empty text when it may.
QString unzipEntryProblem(const QString &name, const QuaZipFileInfo64 &info)
{
    if (isLinkEntry(info))
        return QStringLiteral("link");
    if (name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name))
        return QStringLiteral("absolute name");
    if (name.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return QStringLiteral("\"..\" in name");
    return QString();
}

// Whether path, with the part of it that already exists resolved (links included), lies inside
// root, so that creating the rest cannot leave root through a link already on the disk.
bool staysInside(const QString &root, const QString &path)
{
    QString existing = path;
    while (!QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).path();
        if (up == existing)
            return false;
        existing = up;
    }
    return isInsideFolder(root, QFileInfo(existing).canonicalFilePath());
}

bool makeFolderEntry(const QString &root, const QString &target, QString *why)
{
    if (!staysInside(root, target) || QFileInfo(target).isSymLink()) {
        *why = QStringLiteral("outside the destination");
        return false;
    }
    if (!QDir().mkpath(target)) {
        *why = QStringLiteral("cannot make folder");
        return false;
    }
    return true;
}

// Moves a staged file onto its target in one step, replacing an older file of that name.
bool placeFileEntry(const QString &root, const QString &staged, const QString &target, QString *why)
{
    const QString folder = QFileInfo(target).path();
    if (!staysInside(root, folder)) {
        *why = QStringLiteral("outside the destination");
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot make folder");
        return false;
    }
    // Rechecked after making the folders, and the file itself must not be a link either.
    if (!isInsideFolder(root, QFileInfo(folder).canonicalFilePath()) || QFileInfo(target).isSymLink()) {
        *why = QStringLiteral("outside the destination");
        return false;
    }
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        *why = QStringLiteral("cannot write: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// One entry to be put in place once the whole archive has been read.
struct UnzippedEntry
{
    QString name;
    QString target;
    // Empty for a folder.
    QString staged;
};

class ArchiveUnpacker
{
public:
    ArchiveUnpacker(const QString &zipPath, const UnzipBounds &bounds) : mZip(zipPath), mBounds(bounds)
    {
        // Names without the archive's UTF-8 mark come from Chinese Windows, in its code page.
        mZip.setFileNameCodec("GBK");
    }

    bool unpack(const QString &destDir);

private:
    bool refuse(const QString &why)
    {
        qWarning().noquote() << QStringLiteral("unzip failed, ") + why + QStringLiteral(": ") +
                                    mZip.getZipName();
        return false;
    }
    bool checkDeclaredSizes(const QList<QuaZipFileInfo64> &infos);
    bool stageCurrentEntry(const QuaZipFileInfo64 &info, const QString &staged);

    QuaZip mZip;
    UnzipBounds mBounds;
    qint64 mWritten = 0;
};

bool ArchiveUnpacker::checkDeclaredSizes(const QList<QuaZipFileInfo64> &infos)
{
    qint64 total = 0;
    for (const QuaZipFileInfo64 &info : infos) {
        const qint64 unpacked = qint64(qMin<quint64>(info.uncompressedSize, quint64(mBounds.totalBytes) + 1));
        total += unpacked;
        if (total > mBounds.totalBytes)
            return refuse(QStringLiteral("its files hold more than %1 bytes").arg(mBounds.totalBytes));
        if (inflatesTooFar(unpacked, qint64(info.compressedSize), mBounds.ratio))
            return refuse(QStringLiteral("entry %1 unpacks to more than %2 times its size")
                              .arg(info.name)
                              .arg(mBounds.ratio));
    }
    return true;
}

bool ArchiveUnpacker::stageCurrentEntry(const QuaZipFileInfo64 &info, const QString &staged)
{
    QuaZipFile entry(&mZip);
    if (!entry.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot read entry ") + info.name);
    QFile out(staged);
    if (!out.open(QIODevice::WriteOnly))
        return refuse(QStringLiteral("cannot write ") + staged);
    // Counted as it comes, whatever the archive declared.
    qint64 unpacked = 0;
    QByteArray chunk(int(kUnzipChunk), Qt::Uninitialized);
    for (;;) {
        const qint64 n = entry.read(chunk.data(), chunk.size());
        if (n < 0)
            return refuse(QStringLiteral("damaged entry ") + info.name);
        if (n == 0)
            break;
        unpacked += n;
        mWritten += n;
        if (mWritten > mBounds.totalBytes)
            return refuse(QStringLiteral("its files hold more than %1 bytes").arg(mBounds.totalBytes));
        if (inflatesTooFar(unpacked, qint64(info.compressedSize), mBounds.ratio))
            return refuse(QStringLiteral("entry %1 unpacks to more than %2 times its size")
                              .arg(info.name)
                              .arg(mBounds.ratio));
        if (out.write(chunk.constData(), n) != n)
            return refuse(QStringLiteral("cannot write ") + staged + QStringLiteral(": ") +
                          out.errorString());
    }
    entry.close();
    // The checksum is compared as the entry closes.
    if (entry.getZipError() != UNZ_OK || unpacked != qint64(info.uncompressedSize))
        return refuse(QStringLiteral("damaged entry ") + info.name);
    if (!out.flush())
        return refuse(QStringLiteral("cannot write ") + staged + QStringLiteral(": ") + out.errorString());
    return true;
}

bool ArchiveUnpacker::unpack(const QString &destDir)
{
    if (!mZip.open(QuaZip::mdUnzip))
        return refuse(QStringLiteral("cannot read archive"));
    const int count = mZip.getEntriesCount();
    if (count < 0)
        return refuse(QStringLiteral("cannot read archive"));
    if (count > mBounds.entries)
        return refuse(QStringLiteral("%1 entries, more than %2").arg(count).arg(mBounds.entries));

    QList<QuaZipFileInfo64> infos;
    for (bool more = mZip.goToFirstFile(); more; more = mZip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!mZip.getCurrentFileInfo(&info))
            return refuse(QStringLiteral("cannot read archive"));
        infos.append(info);
    }
    if (mZip.getZipError() != UNZ_OK || infos.size() != count)
        return refuse(QStringLiteral("cannot read archive"));
    if (!checkDeclaredSizes(infos))
        return false;

    QDir().mkpath(destDir);
    const QString root = QFileInfo(destDir).canonicalFilePath();
    if (root.isEmpty())
        return refuse(QStringLiteral("no destination folder ") + destDir);
    // Beside the files, so that putting them in place is a rename; gone with this object,
    // whatever is left in it.
    QTemporaryDir staging(root + QStringLiteral("/.unzip-XXXXXX"));
    if (!staging.isValid())
        return refuse(QStringLiteral("cannot make a staging folder in ") + root);

    QList<UnzippedEntry> entries;
    int index = 0;
    for (bool more = mZip.goToFirstFile(); more; more = mZip.goToNextFile(), ++index) {
        const QuaZipFileInfo64 &info = infos.at(index);
        const QString &name = info.name;
        QString why = unzipEntryProblem(name, info);
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
        const bool isDir = name.endsWith(QLatin1Char('/'));
        if (why.isEmpty() && !isDir && target == root)
            why = QStringLiteral("no file name");
        if (!why.isEmpty()) {
            qWarning().noquote() << QStringLiteral("unzip skipped entry ") + name + QStringLiteral(": ") +
                                        why;
            continue;
        }
        if (isDir) {
            entries.append({name, target, QString()});
            continue;
        }
        const QString staged = staging.filePath(QString::number(index));
        if (!stageCurrentEntry(info, staged))
            return false;
        entries.append({name, target, staged});
    }
    if (mZip.getZipError() != UNZ_OK)
        return refuse(QStringLiteral("cannot read archive"));
    mZip.close();

    for (const UnzippedEntry &e : qAsConst(entries)) {
        QString why;
        const bool placed = e.staged.isEmpty() ? makeFolderEntry(root, e.target, &why)
                                               : placeFileEntry(root, e.staged, e.target, &why);
        if (!placed)
            qWarning().noquote() << QStringLiteral("unzip skipped entry ") + e.name + QStringLiteral(": ") +
                                        why;
    }
    return true;
}

} // namespace

bool extractZip(const QString &zipPath, const QString &destDir)
{
    if (zipPath.isEmpty())
        return false;
    return ArchiveUnpacker(zipPath, configuredUnzipBounds()).unpack(destDir);
}
