// The archive unpacker declared in studentdata.h (the download queue unpacks the pet pictures
// with it).
#include "foundation/pathguard.h"
#include "foundation/studentdata.h"

#include <private/qzipreader_p.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

quint16 readU16(const char *p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 readU32(const char *p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 |
           quint32(uchar(p[3])) << 24;
}

// The entry names as the archive's central directory stores them, in its order. The zip reader
// strips leading "/" and "../" from the names it hands out, which would turn an entry aimed
// outside the destination into an innocent-looking one; the stored names let such entries be
// refused. The reader looks entries up by their stored name too.
bool storedEntryNames(const QString &zipPath, QList<QByteArray> &names)
{
    const int endRecordSize = 22;
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const qint64 tailSize = qMin<qint64>(size, endRecordSize + 0xFFFF);
    if (tailSize < endRecordSize || !file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    int end = -1;
    for (int i = tail.size() - endRecordSize; i >= 0; --i) {
        if (readU32(tail.constData() + i) == 0x06054b50u) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return false;
    const char *record = tail.constData() + end;
    const int count = readU16(record + 10);
    const qint64 directorySize = readU32(record + 12);
    const qint64 directoryOffset = readU32(record + 16);
    if (directoryOffset + directorySize > size || !file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);

    const int headerSize = 46;
    int pos = 0;
    for (int i = 0; i < count; ++i) {
        if (pos + headerSize > directory.size() || readU32(directory.constData() + pos) != 0x02014b50u)
            return false;
        const char *header = directory.constData() + pos;
        const int nameLength = readU16(header + 28);
        const int extraLength = readU16(header + 30);
        const int commentLength = readU16(header + 32);
        if (pos + headerSize + nameLength > directory.size())
            return false;
        names.append(directory.mid(pos + headerSize, nameLength));
        pos += headerSize + nameLength + extraLength + commentLength;
    }
    return true;
}

// Why an entry must not be unpacked, or an empty text when it may.
QString entryProblem(const QString &name, const QZipReader::FileInfo &info)
{
    if (info.isSymLink)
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

bool writeEntry(const QString &root, const QString &target, const QByteArray &data, QString *why)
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
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *why = QStringLiteral("cannot write: ") + file.errorString();
        return false;
    }
    return true;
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

} // namespace

void extractZip(const QString &zipPath, const QString &destDir)
{
    if (zipPath.isEmpty())
        return;
    QZipReader reader(zipPath);
    QList<QByteArray> names;
    if (reader.status() != QZipReader::NoError || !storedEntryNames(zipPath, names) ||
        names.size() != reader.count()) {
        qWarning().noquote() << QStringLiteral("unzip failed, cannot read archive: ") + zipPath;
        return;
    }
    QDir().mkpath(destDir);
    const QString root = QFileInfo(destDir).canonicalFilePath();
    if (root.isEmpty()) {
        qWarning().noquote() << QStringLiteral("unzip failed, no destination folder: ") + destDir;
        return;
    }

    for (int i = 0; i < names.size(); ++i) {
        const QString name = QString::fromLocal8Bit(names.at(i));
        const QZipReader::FileInfo info = reader.entryInfoAt(i);
        QString why = entryProblem(name, info);
        if (why.isEmpty()) {
            const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
            if (info.isDir) {
                makeFolderEntry(root, target, &why);
            } else if (target == root) {
                why = QStringLiteral("no file name");
            } else {
                writeEntry(root, target, reader.fileData(name), &why);
            }
        }
        if (!why.isEmpty())
            qWarning().noquote() << QStringLiteral("unzip skipped entry ") + name + QStringLiteral(": ") +
                                        why;
    }
    reader.close();
}
