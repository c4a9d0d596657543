#include "platform/installationchange.h"

#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>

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

bool refuses(const char *what)
{
    if (!happened())
        return false;
    qWarning().noquote() << QStringLiteral(
                                "the installation was replaced while the program ran: %1 not taken from it")
                                .arg(QLatin1String(what));
    return true;
}

void start(QProcess *process, const char *what, const QString &program, const QStringList &arguments,
           QIODevice::OpenMode mode)
{
    if (!refuses(what)) {
        process->start(program, arguments, mode);
        return;
    }
    QPointer<QProcess> guarded(process);
    QMetaObject::invokeMethod(
        process,
        [guarded] {
            if (guarded)
                Q_EMIT guarded->errorOccurred(QProcess::FailedToStart);
        },
        Qt::QueuedConnection);
}

QString restartText()
{
    return QStringLiteral("程序已经升级，请重新启动程序后再使用。");
}

} // namespace InstallationChange
