#pragma once

#include "updater/answerstarter.h"
#include "updater/updatethread.h"

#include <QString>
#include <QStringList>

#include <memory>

class MainWindow;
class QMessageBox;

// What the installer does once its application object and its log exist. First, whatever the
// arguments, it rolls back an update of its own installation that died half way (a marker whose
// lock nobody holds). Then, given the archive and the installation, it shows its window and
// starts the update; given fewer arguments it has nothing more to do, and when it was started
// without any after a rollback (the main program hands such an installation over to it), it
// starts the main program again. The start script runs it first ("--then-start -- <arguments>")
// when an update died: it starts the main program with those arguments once the installation is
// whole, or says on screen and on standard error why it cannot.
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
    // Why the start script's start cannot run the program after this recovery ("" when it can).
    static QString cannotStartText(UpdateThread::Recovery recovery);
    // The notice of a start that cannot run, while it is shown.
    QMessageBox *notice() const { return mNotice.get(); }
    MainWindow *window() const { return mWindow.get(); }

private:
    // On screen and on standard error.
    void tellWhy(const QString &why);

    AnswerStarter mStarter;
    QString mOwnInstallation;
    UpdateThread::Recovery mRecovery = UpdateThread::Recovery::Nothing;
    std::unique_ptr<MainWindow> mWindow;
    std::unique_ptr<QMessageBox> mNotice;
};
