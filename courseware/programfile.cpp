#include "courseware/programfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

namespace ProgramFile {

namespace {

// Types that the desktop runs rather than shows. Compared exactly, not by inheritance: the
// shared MIME database files ordinary scripts such as JavaScript under the executables, and an
// editor is what opens those.
const char *const kProgramTypes[] = {
    "application/x-desktop",          "application/x-executable",  "application/x-pie-executable",
    "application/x-sharedlib",        "application/x-shellscript", "application/x-ms-dos-executable",
    "application/x-msdownload",       "application/x-msi",         "application/vnd.appimage",
    "application/x-iso9660-appimage",
};

bool setReason(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return true;
}

} // namespace

bool isProgram(const QString &path, QString *why)
{
    if (why)
        why->clear();
    const QFileInfo info(path);
    // The permissions and the contents read below are those of a link's target.
    if (!info.exists() || info.isDir())
        return false;
    const QFile::Permissions execute = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    if (info.permissions() & execute)
        return setReason(why, QStringLiteral("it may be executed"));

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(4);
        if (head.startsWith("\x7f"
                            "ELF"))
            return setReason(why, QStringLiteral("it is a program binary"));
        if (head.startsWith("#!"))
            return setReason(why, QStringLiteral("it is a script"));
    }

    // By name and contents together, as the desktop decides what to start for it.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    QStringList names = type.aliases();
    names.prepend(type.name());
    for (const char *programType : kProgramTypes) {
        if (names.contains(QLatin1String(programType)))
            return setReason(why, QStringLiteral("its type %1 is a program").arg(type.name()));
    }
    return false;
}

} // namespace ProgramFile
