/*
 * Starts a second copy of the running executable, then asks this one to quit; quitting first would
 * leave nothing running if the start failed.
 */
#include "shell/programrestart.h"

#include "shell/updatercommandline.h"

#include <QCoreApplication>
#include <QDebug>

bool restartProgram(UpdaterCommandLine &seam)
{
    qInfo() << "restart Server";
    const QString program = QCoreApplication::applicationFilePath();
    if (!seam.startDetached(program, {QStringLiteral("-r")})) {
        qWarning().noquote() << QStringLiteral("restart failed, could not start ") + program +
                                    QStringLiteral("; the program keeps running");
        return false;
    }
    seam.quit();
    return true;
}
