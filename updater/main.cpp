#include "common/sessionbus.h"
#include "common/termination.h"
#include "updater/mainwindow.h"
#include "updater/updaterlog.h"
#include "updater/updaterprogram.h"

#include <QApplication>
#include <QDir>

// The update installer: Updater <archive> <installation>. Started by the main program after it
// downloaded an update, it installs the archive over the installation and offers to start the
// main program again. Started in any way, it first rolls back an update that died half way.
int main(int argc, char *argv[])
{
    // No session bus launched for it where there is none (it would outlive the program).
    SessionBus::preventAutolaunch();
    QApplication app(argc, argv);
    // The per-user folder of the log and the backups is named after the installer, whatever the
    // file is called.
    QCoreApplication::setApplicationName(QStringLiteral("Updater"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    UpdaterLog::install();
    Termination::sayWhyOnUncaughtException();
    QDir().mkpath(UpdaterLog::folder());

    UpdaterProgram program;
    // A termination signal closes the installer in order, except while the installation is being
    // changed: then it ends as a crash would, and the next start rolls the half done update back
    // (an orderly end would have to wait for the whole update or leave a mix).
    Termination::quitOnSignals();
    // A logout or shutdown is followed, never refused.
    Termination::followSession();
    Termination::setEndAbruptlyWhile(
        [&program] { return program.window() && program.window()->isUpdating(); });
    if (!program.start(app.arguments()))
        return 0;
    return app.exec();
}
