#pragma once

#include "updater/answerstarter.h"
#include "updater/updatethread.h"

#include <QString>
#include <QStringList>

#include <memory>

class MainWindow;

// What the installer does once its application object and its log exist. First, whatever the
// arguments, it rolls back an update of its own installation that died half way (a marker whose
// lock nobody holds). Then, given the archive and the installation, it shows its window and
// starts the update; given fewer arguments it has nothing more to do, and when it was started
// without any after a rollback (the main program hands such an installation over to it), it
// starts the main program again.
class UpdaterProgram
{
public:
    explicit UpdaterProgram(const AnswerStarter &starter = AnswerStarter());
    ~UpdaterProgram();
    UpdaterProgram(const UpdaterProgram &) = delete;
    UpdaterProgram &operator=(const UpdaterProgram &) = delete;

    // The installation the installer belongs to: the parent of the folder it runs from.
    static QString ownInstallation();
    void setOwnInstallation(const QString &dir) { mOwnInstallation = dir; }

    // Runs the steps for the program's arguments (the program's path first). True when the window
    // is up and the update runs: the event loop follows. False: the program exits with 0.
    bool start(const QStringList &arguments);

    UpdateThread::Recovery recovery() const { return mRecovery; }
    MainWindow *window() const { return mWindow.get(); }

private:
    AnswerStarter mStarter;
    QString mOwnInstallation;
    UpdateThread::Recovery mRecovery = UpdateThread::Recovery::Nothing;
    std::unique_ptr<MainWindow> mWindow;
};
