#include "platform/openablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace OpenableFile {

namespace {

// Compared by exact name, never by inheritance: the shared MIME database files Python, Perl and
// shell scripts under text/plain, and the desktop starts an interpreter for those.
const char *const kDocumentTypes[] = {
    "application/pdf",
    "text/plain",
    "application/rtf",
    "text/rtf",
};

// Families by prefix: every OpenXML and OpenDocument type (documents, sheets, slides, drawings
// and their templates) and the Office types with a version suffix.
const char *const kDocumentFamilies[] = {
    "application/vnd.openxmlformats-officedocument.",
    "application/vnd.oasis.opendocument.",
    "application/vnd.ms-word.",
    "application/vnd.ms-excel.",
    "application/vnd.ms-powerpoint.",
};

// Containers that office documents are made of: by contents alone an OpenXML or OpenDocument
// file may read as a zip archive, an older Office file as an OLE store. Such contents pass only
// when the desktop sees an office document; an OLE store named .msi or a zip named .jar does not.
const char *const kContainerTypes[] = {"application/zip", "application/x-ole-storage"};

bool typesAgree(const QString &content, const QString &desktop);

bool isMedia(const QString &type)
{
    return type.startsWith(QLatin1String("image/")) || type.startsWith(QLatin1String("audio/")) ||
           type.startsWith(QLatin1String("video/"));
}

bool isOffice(const QString &type)
{
    for (const char *family : kDocumentFamilies) {
        if (type.startsWith(QLatin1String(family)))
            return true;
    }
    return type == QLatin1String("application/msword") || type == QLatin1String("application/vnd.ms-excel") ||
           type == QLatin1String("application/vnd.ms-powerpoint");
}

bool isDocument(const QString &type)
{
    if (isMedia(type) || isOffice(type))
        return true;
    for (const char *name : kDocumentTypes) {
        if (type == QLatin1String(name))
            return true;
    }
    return false;
}

// Documents proper (no pictures, sound or film): PDF, office documents, RTF and plain text.
bool isDocumentProper(const QString &type)
{
    if (isOffice(type))
        return true;
    for (const char *name : kDocumentTypes) {
        if (type == QLatin1String(name))
            return true;
    }
    return false;
}

// A document under the name of another document (a letter saved as RTF named .doc): harmless
// either way, and shown as what its contents are.
bool opensAsContents(const QString &content, const QString &desktop)
{
    return content != desktop && !typesAgree(content, desktop) && isDocumentProper(content) &&
           isDocumentProper(desktop);
}

bool isContainer(const QString &type)
{
    for (const char *name : kContainerTypes) {
        if (type == QLatin1String(name))
            return true;
    }
    return false;
}

// Pages and pictures that run scripts in whatever the desktop shows them with (its web browser):
// shown only in the program's own confined viewers.
bool isActiveType(const QString &type)
{
    return type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml") ||
           type == QLatin1String("image/svg+xml") || type == QLatin1String("image/svg+xml-compressed");
}

// Lists that name other files or addresses: by contents these may pass as audio.
bool isPlaylistType(const QString &type)
{
    return type == QLatin1String("audio/x-mpegurl") ||
           type == QLatin1String("application/vnd.apple.mpegurl") || type == QLatin1String("audio/x-scpls") ||
           type == QLatin1String("audio/x-ms-asx") || type == QLatin1String("video/x-ms-asf-plugin") ||
           type == QLatin1String("application/x-cue") || type == QLatin1String("audio/x-ms-wax") ||
           type == QLatin1String("video/x-ms-wvx") || type == QLatin1String("application/xspf+xml") ||
           type == QLatin1String("audio/x-mpegurl");
}

// Containers whose type by contents says nothing of sound or picture (Matroska, ASF, Ogg): what
// they hold is audio or video when the name says so.
bool isMediaContainer(const QString &type)
{
    return type == QLatin1String("application/x-matroska") || type == QLatin1String("application/vnd.ms-asf") ||
           type == QLatin1String("application/ogg");
}

bool isAudioOrVideo(const QString &type)
{
    return (type.startsWith(QLatin1String("audio/")) || type.startsWith(QLatin1String("video/")) ||
            isMediaContainer(type)) &&
           !isPlaylistType(type);
}

// Whether the contents are of the type the name says: the same type, one that the other is a
// kind of, or both pictures, or both audio or video (a film's sound track names itself either).
bool typesAgree(const QString &content, const QString &desktop)
{
    if (content == desktop)
        return true;
    const QMimeDatabase types;
    if (types.mimeTypeForName(content).inherits(desktop) || types.mimeTypeForName(desktop).inherits(content))
        return true;
    if (content.startsWith(QLatin1String("image/")) && desktop.startsWith(QLatin1String("image/")))
        return true;
    return isAudioOrVideo(content) && isAudioOrVideo(desktop);
}

bool isOpenXml(const QString &type)
{
    return type.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument.")) ||
           type.startsWith(QLatin1String("application/vnd.ms-word.")) ||
           type.startsWith(QLatin1String("application/vnd.ms-excel.")) ||
           type.startsWith(QLatin1String("application/vnd.ms-powerpoint."));
}

// OpenXML types that carry macros (documents, templates, shows, add-ins): the office program
// would offer to run the Visual Basic inside.
bool isMacroEnabled(const QString &type)
{
    return type.contains(QLatin1String("macroenabled"), Qt::CaseInsensitive);
}

bool isOpenDocument(const QString &type)
{
    return type.startsWith(QLatin1String("application/vnd.oasis.opendocument."));
}

quint32 le32(const QByteArray &bytes, int at)
{
    return quint32(quint8(bytes.at(at))) | quint32(quint8(bytes.at(at + 1))) << 8 |
           quint32(quint8(bytes.at(at + 2))) << 16 | quint32(quint8(bytes.at(at + 3))) << 24;
}

quint16 le16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8);
}

// The names in a zip archive's central directory; false when it has none that can be read.
bool zipEntryNames(QFile &file, QStringList *names)
{
    const qint64 size = file.size();
    const qint64 tail = qMin<qint64>(size, 22 + 65535);
    if (tail < 22 || !file.seek(size - tail))
        return false;
    const QByteArray end = file.read(tail);
    const int at = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (at < 0 || at + 22 > end.size())
        return false;
    const quint16 count = le16(end, at + 10);
    const quint32 directorySize = le32(end, at + 12);
    const quint32 directoryOffset = le32(end, at + 16);
    if (directorySize > 16 * 1024 * 1024 || qint64(directoryOffset) + directorySize > size ||
        !file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);
    int pos = 0;
    for (int i = 0; i < count; ++i) {
        if (pos + 46 > directory.size() || le32(directory, pos) != 0x02014b50)
            return false;
        const int nameLength = le16(directory, pos + 28);
        const int skip = nameLength + le16(directory, pos + 30) + le16(directory, pos + 32);
        if (pos + 46 + nameLength > directory.size())
            return false;
        names->append(QString::fromUtf8(directory.mid(pos + 46, nameLength)));
        pos += 46 + skip;
    }
    return true;
}

// The stored "mimetype" entry that an OpenDocument file begins with; empty without one.
QByteArray openDocumentType(QFile &file)
{
    if (!file.seek(0))
        return QByteArray();
    const QByteArray head = file.read(30 + 8 + 256);
    if (head.size() < 38 || le32(head, 0) != 0x04034b50 || le16(head, 8) != 0)
        return QByteArray();
    const int nameLength = le16(head, 26);
    const int extraLength = le16(head, 28);
    const quint32 length = le32(head, 18);
    if (head.mid(30, nameLength) != "mimetype" || length > 200)
        return QByteArray();
    return head.mid(30 + nameLength + extraLength, int(length));
}

// A zip container is the office document its name says: an OpenXML package with its content
// types, an OpenDocument with its type as the first entry; never one with a Java manifest or
// classes in it.
bool isZipDocument(const QString &path, const QString &desktop, QString *why)
{
    QFile file(path);
    QStringList names;
    if (!file.open(QIODevice::ReadOnly) || !zipEntryNames(file, &names))
        return false;
    for (const QString &name : qAsConst(names)) {
        if (name.compare(QLatin1String("META-INF/MANIFEST.MF"), Qt::CaseInsensitive) == 0 ||
            name.endsWith(QLatin1String(".class"), Qt::CaseInsensitive)) {
            if (why)
                *why = QStringLiteral("it holds a Java program");
            return false;
        }
        if (name.section(QLatin1Char('/'), -1)
                .compare(QLatin1String("vbaProject.bin"), Qt::CaseInsensitive) == 0) {
            if (why)
                *why = QStringLiteral("it holds macros");
            return false;
        }
    }
    if (isOpenXml(desktop))
        return names.contains(QStringLiteral("[Content_Types].xml"));
    if (isOpenDocument(desktop))
        return QString::fromLatin1(openDocumentType(file)) == desktop;
    return false;
}

// What a refused pair of types found, in words.
QString refusalReason(const QString &content, const QString &desktop)
{
    if (isActiveType(content) || isActiveType(desktop))
        return QStringLiteral("a page or picture that runs scripts");
    if (isMacroEnabled(content) || isMacroEnabled(desktop))
        return QStringLiteral("a document with macros");
    if (isPlaylistType(content) || isPlaylistType(desktop))
        return QStringLiteral("a list of other files or addresses");
    if (!isDocument(content) && !isContainer(content))
        return QStringLiteral("its contents are no document or media");
    if (!isDocument(desktop))
        return QStringLiteral("its name is no document's or media's");
    return QStringLiteral("the contents are not what the name says");
}

bool refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool isOpenableType(const QString &contentType, const QString &desktopType)
{
    if (isActiveType(contentType) || isActiveType(desktopType))
        return false;
    if (isMacroEnabled(contentType) || isMacroEnabled(desktopType))
        return false;
    if (!isDocument(desktopType) || isPlaylistType(desktopType))
        return false;
    if (isDocument(contentType))
        return !isPlaylistType(contentType) &&
               (typesAgree(contentType, desktopType) || opensAsContents(contentType, desktopType));
    return isContainer(contentType) && isOffice(desktopType);
}

bool isPage(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QMimeDatabase types;
    const QString content = types.mimeTypeForFile(info, QMimeDatabase::MatchContent).name();
    const QString desktop = types.mimeTypeForFile(info, QMimeDatabase::MatchDefault).name();
    auto page = [](const QString &type) {
        return type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml");
    };
    return page(content) || page(desktop);
}

bool isPageText(const QString &path, QString *why)
{
    if (why)
        why->clear();
    const QFileInfo info(path);
    if (!info.isFile())
        return refuse(why, QStringLiteral("it is no regular file"));
    const QMimeType content = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    if (content.inherits(QStringLiteral("text/plain")) || content.name() == QLatin1String("application/xhtml+xml") ||
        content.name() == QLatin1String("application/x-zerosize"))
        return true;
    return refuse(why, QStringLiteral("its contents are %1, no text").arg(content.name()));
}

bool isPlayableMedia(const QString &path, QString *why)
{
    if (why)
        why->clear();
    const QFileInfo info(path);
    if (!info.isFile())
        return refuse(why, QStringLiteral("it is no regular file"));
    const QMimeDatabase types;
    const QString content = types.mimeTypeForFile(info, QMimeDatabase::MatchContent).name();
    const QString desktop = types.mimeTypeForFile(info, QMimeDatabase::MatchDefault).name();
    if (isAudioOrVideo(content) && isAudioOrVideo(desktop))
        return true;
    return refuse(
        why,
        QStringLiteral("its type is %1 by contents and %2 by name, no audio or video").arg(content, desktop));
}

bool isOpenable(const QString &path, QString *why)
{
    if (why)
        why->clear();
    const QFileInfo info(path);
    // The permissions and the contents read below are those of a link's target.
    if (!info.exists())
        return refuse(why, QStringLiteral("it does not exist"));
    if (!info.isFile())
        return refuse(why, QStringLiteral("it is no regular file"));
    const QFile::Permissions execute = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    if (info.permissions() & execute)
        return refuse(why, QStringLiteral("it may be executed"));

    const QMimeDatabase types;
    const QMimeType content = types.mimeTypeForFile(info, QMimeDatabase::MatchContent);
    const QMimeType desktop = types.mimeTypeForFile(info, QMimeDatabase::MatchDefault);
    if (isOpenableType(content.name(), desktop.name())) {
        // Checked inside: a zip by contents, or a name that says OpenXML or OpenDocument.
        // What it opens as: what its name says, or for a document under another document's name,
        // what its contents are.
        const QString shownAs =
            opensAsContents(content.name(), desktop.name()) ? content.name() : desktop.name();
        const bool zipped = content.name() == QLatin1String("application/zip") ||
                            ((isOpenXml(shownAs) || isOpenDocument(shownAs)) &&
                             content.name() != QLatin1String("application/x-ole-storage"));
        if (!zipped)
            return true;
        QString inside;
        if (isZipDocument(path, shownAs, &inside))
            return true;
        return refuse(why, inside.isEmpty() ? QStringLiteral("it is no %1 inside").arg(shownAs) : inside);
    }
    return refuse(why, QStringLiteral("by its contents it is %1 (%2), by its name %3 (%4): %5")
                           .arg(content.name(), content.comment(), desktop.name(), desktop.comment(),
                                refusalReason(content.name(), desktop.name())));
}

QString nameForContents(const QString &path)
{
    const QFileInfo info(path);
    const QMimeDatabase types;
    const QMimeType content = types.mimeTypeForFile(info, QMimeDatabase::MatchContent);
    const QMimeType desktop = types.mimeTypeForFile(info, QMimeDatabase::MatchDefault);
    if (!opensAsContents(content.name(), desktop.name()) || content.preferredSuffix().isEmpty())
        return info.fileName();
    const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    return base + QLatin1Char('.') + content.preferredSuffix();
}

} // namespace OpenableFile
