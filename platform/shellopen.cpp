#include "platform/shellopen.h"

#include "platform/openablefile.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace ShellOpen {

namespace {

QMutex &starterLock()
{
    static QMutex lock;
    return lock;
}

Starter &starterSlot()
{
    static Starter starter;
    return starter;
}

} // namespace

bool openFile(const QString &path)
{
    QString why;
    if (!OpenableFile::isOpenable(path, &why)) {
        qWarning().noquote() << QStringLiteral("not handed to the desktop (%1): %2").arg(why, path);
        return false;
    }
    Starter starter;
    {
        QMutexLocker locker(&starterLock());
        starter = starterSlot();
    }
    const QString program = QStringLiteral("xdg-open");
    const QStringList arguments{path};
    const bool started = starter ? starter(program, arguments) : QProcess::startDetached(program, arguments);
    if (!started)
        qWarning().noquote() << QStringLiteral("cannot start the desktop's opener for ") + path;
    return started;
}

void setStarter(Starter starter)
{
    QMutexLocker locker(&starterLock());
    starterSlot() = std::move(starter);
}

} // namespace ShellOpen
