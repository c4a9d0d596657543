#pragma once

#include <QString>
#include <QStringList>

// The hand-over of a verified release to the update installer: the installer's command line, its
// start, and the end of the main program once it runs. The installer never waits for us, so it
// is started detached; its arguments are a list, never a shell string, so no path can become a
// command. Tests put a recording subclass in its place.
class UpdaterCommandLine
{
public:
    virtual ~UpdaterCommandLine() = default;

    // "<application directory>/updater/Updater".
    static QString program(const QString &appDir);
    // The release file and the application directory, both with forward slashes.
    static QStringList arguments(const QString &releasePath, const QString &appDir);

    // Starts the program detached; false when it did not start.
    virtual bool startDetached(const QString &program, const QStringList &arguments);
    // Ends the main program so that the installer can replace it.
    virtual void quit();
};
