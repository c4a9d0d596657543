#include "platform/installationchange.h"

#include <QFile>

#include <sys/stat.h>

namespace InstallationChange {

bool happened(const QString &programFile)
{
    // The link names the file the process was started from; its target's inode is the running
    // image even once the name has been given to a new file.
    struct stat running
    {
    };
    if (::stat("/proc/self/exe", &running) != 0)
        return false;
    struct stat onDisk
    {
    };
    if (::stat(QFile::encodeName(programFile).constData(), &onDisk) != 0)
        return true;
    return running.st_ino != onDisk.st_ino || running.st_dev != onDisk.st_dev;
}

bool happened()
{
    // The name this process was started as; once that file is replaced the link says so.
    QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QString deleted = QStringLiteral(" (deleted)");
    if (program.endsWith(deleted))
        program.chop(deleted.size());
    return !program.isEmpty() && happened(program);
}

QString restartText()
{
    return QStringLiteral("程序已经升级，请重新启动程序后再使用。");
}

} // namespace InstallationChange
