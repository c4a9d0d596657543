/*
 * Builds the inputs of updater tests and describes their results in a form that can be compared.
 * Lists of items are turned into a folder tree by makeTree() or into a zip by writeArchive(), and
 * damage() spoils a finished archive. manifest() reduces a tree to one line of text per path, and
 * differences() compares two such maps. LogCatcher collects Qt's log messages for as long as it
 * lives.
 */
#include "updatertestkit.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace UpdaterTestKit {

QList<Item> sampleInstallation()
{
    // Answer, libcore.so.1, config.ini and updater/Updater come again in sampleUpdate() with other
    // content; the remaining four entries are absent there, so an update has something to leave
    // alone.
    return {file("Answer", "old program", 0755),
            file("lib/libcore.so.1", "core 1", 0644),
            linkItem("lib/libcore.so", "libcore.so.1"),
            file("data/config.ini", "a=1", 0600),
            folder("data/empty", 0750),
            file(".hidden", "dot", 0644),
            file("doc/readme.txt", "old readme", 0644),
            file("updater/Updater", "installer", 0755)};
}

QList<Item> sampleUpdate()
{
    // Folder entries end in a slash, as zip archives mark them. Updater/x differs from updater/
    // only by case, so the two must stay separate folders.
    return {file("Answer", "new program", 0755),
            file("lib/libcore.so.1", "core 2", 0644),
            file("lib/libextra.so", "extra", 0644),
            folder("plugins/", 0755),
            file("plugins/video/p.so", "plugin", 0644),
            file("data/config.ini", "a=2"),
            folder("updater/"),
            file("updater/Updater", "new installer", 0755),
            file("Updater/x", "capital", 0644)};
}

QByteArray manyFileContent(int i)
{
    // Each index gives its own length and ending: 27 gives 200 + 27 * 13 = 551 times 'b', then
    // "27", 553 bytes in all.
    return QByteArray(200 + i * 13, char('a' + i % 26)) + QByteArray::number(i);
}

QList<Item> manyFiles(int count)
{
    QList<Item> items;
    for (int i = 0; i < count; ++i)
        items << file(QStringLiteral("assets/set%1/item%2.dat").arg(i % 9).arg(i), manyFileContent(i));
    return items;
}

bool writeArchive(const QString &zipPath, const QList<Item> &items)
{
    QuaZip zip(zipPath);
    zip.setOsCode(3);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const Item &item : items) {
        QuaZipNewInfo info(item.path);
        // Stays 0 for a file or folder with a negative mode, which is how an entry ships without
        // one. Otherwise the Unix type and permissions go into the upper 16 bits: a 0755 file
        // becomes 0100755, shifted to 0x81ED0000.
        quint32 mode = 0;
        if (item.type == Item::Link)
            mode = 0120777;
        else if (item.mode >= 0)
            mode = quint32(item.mode) | (item.type == Item::Folder ? 040000 : 0100000);
        info.externalAttr = mode << 16;
        QuaZipFile out(&zip);
        const int method = item.stored || item.type != Item::File ? 0 : Z_DEFLATED;
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, method))
            return false;
        if (out.write(item.data) != item.data.size())
            return false;
        out.close();
        if (out.getZipError() != ZIP_OK)
            return false;
    }
    // Closing writes the zip's central directory, so the error is asked for only afterwards.
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

bool damage(const QString &path, const QByteArray &marker)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const int at = bytes.indexOf(marker);
    if (at < 0)
        return false;
    // Flips one bit, such as 'D' to 'd'. The length stays the same, so the zip's offsets still
    // hold while the content no longer fits its checksum.
    bytes[at] = char(bytes.at(at) ^ 0x20);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

bool makeTree(const QString &root, const QList<Item> &items)
{
    for (const Item &item : items) {
        const QString path = root + QLatin1Char('/') + item.path;
        switch (item.type) {
        case Item::Folder:
            if (!QDir().mkpath(path))
                return false;
            break;
        case Item::Link:
            if (!QDir().mkpath(QFileInfo(path).path()) ||
                ::symlink(item.data.constData(), QFile::encodeName(path).constData()) != 0)
                return false;
            break;
        case Item::File: {
            if (!QDir().mkpath(QFileInfo(path).path()))
                return false;
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(item.data) != item.data.size())
                return false;
            break;
        }
        }
        // Set after the content is written, so a read-only mode does not block the write, and by
        // chmod, which the umask does not trim. chmod follows links: a link item with a mode would
        // change its target.
        if (item.mode >= 0 && ::chmod(QFile::encodeName(path).constData(), mode_t(item.mode)) != 0)
            return false;
    }
    return true;
}

QMap<QString, QString> manifest(const QString &root)
{
    QMap<QString, QString> entries;
    // Hidden and System bring in dot files and broken links. Without FollowSymlinks, a link to a
    // folder is listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            entries.insert(relative, QStringLiteral("unreadable"));
            continue;
        }
        const QString mode = QString::number(st.st_mode & 07777, 8);
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlink() adds no terminating zero, so the size bounds the text; a failure's -1
            // becomes 0 and gives an empty target.
            const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            entries.insert(relative, QStringLiteral("link ") +
                                         QString::fromLocal8Bit(target, int(qMax<ssize_t>(size, 0))));
        } else if (S_ISDIR(st.st_mode)) {
            entries.insert(relative, QStringLiteral("folder ") + mode);
        } else {
            const QByteArray data = readFile(path);
            entries.insert(relative,
                           QStringLiteral("file %1 %2 %3")
                               .arg(data.size())
                               .arg(QString::fromLatin1(
                                   QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()))
                               .arg(mode));
        }
    }
    return entries;
}

QStringList differences(const QMap<QString, QString> &expected, const QMap<QString, QString> &actual)
{
    // An empty result means the trees match. Missing and changed paths come first, extra ones
    // after, each pass in key order.
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            lines << QStringLiteral("missing ") + it.key() + QStringLiteral(": ") + it.value();
        else if (actual.value(it.key()) != it.value())
            lines << QStringLiteral("changed ") + it.key() + QStringLiteral(": ") + it.value() +
                         QStringLiteral(" -> ") + actual.value(it.key());
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            lines << QStringLiteral("extra ") + it.key() + QStringLiteral(": ") + it.value();
    }
    return lines;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString runnerProgram()
{
    return QStringLiteral(UPDATER_RUNNER);
}

LogCatcher *LogCatcher::sCurrent = nullptr;

LogCatcher::LogCatcher()
{
    // Qt's handler is a plain function without an object, so it finds the catcher through this
    // pointer, set before the handler goes in. There is room for one catcher at a time.
    sCurrent = this;
    mPrevious = qInstallMessageHandler(&LogCatcher::handler);
}

LogCatcher::~LogCatcher()
{
    qInstallMessageHandler(mPrevious);
    sCurrent = nullptr;
}

QStringList LogCatcher::lines() const
{
    QMutexLocker lock(&mMutex);
    return mLines;
}

bool LogCatcher::contains(const QString &text) const
{
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.contains(text))
            return true;
    }
    return false;
}

void LogCatcher::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Messages may come from any thread, hence the lock. They are kept without type or context and
    // not passed on to mPrevious, so they do not reach the usual output meanwhile.
    if (LogCatcher *catcher = sCurrent) {
        QMutexLocker lock(&catcher->mMutex);
        catcher->mLines.append(message);
    }
}

} // namespace UpdaterTestKit
