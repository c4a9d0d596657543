#include "platform/openablefile.h"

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
    "text/html",
    "application/xhtml+xml",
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
    return type == QLatin1String("application/msword") ||
           type == QLatin1String("application/vnd.ms-excel") ||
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

bool isContainer(const QString &type)
{
    for (const char *name : kContainerTypes) {
        if (type == QLatin1String(name))
            return true;
    }
    return false;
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
    if (!isDocument(desktopType))
        return false;
    if (isDocument(contentType))
        return true;
    return isContainer(contentType) && isOffice(desktopType);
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
    if (isOpenableType(content.name(), desktop.name()))
        return true;
    return refuse(why, QStringLiteral("its type is %1 by contents and %2 by name, no document")
                           .arg(content.name(), desktop.name()));
}

} // namespace OpenableFile
