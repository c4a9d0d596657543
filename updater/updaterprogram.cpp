#include "updater/updaterprogram.h"

#include "updater/mainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

UpdaterProgram::UpdaterProgram(const AnswerStarter &starter)
    : mStarter(starter), mOwnInstallation(ownInstallation())
{
}

UpdaterProgram::~UpdaterProgram() = default;

QString UpdaterProgram::ownInstallation()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

bool UpdaterProgram::start(const QStringList &arguments)
{
    // Before anything else: an installation left half old, half new must not be run, nor
    // updated again on top of the mix.
    UpdateThread recovery;
    recovery.setInstallDir(mOwnInstallation);
    mRecovery = recovery.recover();
    const bool recovered = mRecovery == UpdateThread::Recovery::RolledBack ||
                           mRecovery == UpdateThread::Recovery::RollbackFailed;

    if (arguments.size() < 3) {
        if (recovered && arguments.size() <= 1) {
            mStarter.start(mOwnInstallation);
            return false;
        }
        qDebug() << "you dont have enough arguments to run";
        return false;
    }
    mWindow.reset(new MainWindow);
    mWindow->setStarter(mStarter);
    mWindow->show();
    mWindow->startUpdate(arguments.at(1), arguments.at(2));
    return true;
}
