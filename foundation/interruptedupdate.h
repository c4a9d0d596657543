#pragma once

#include <QString>

#include <functional>

// An update of the installation that died half way (power cut, crash, killed installer) leaves the
// installer's marker in the installer's folder with nobody holding the lock beside it. The
// installation may then be half old, half new: the program must not run on it. The installer
// rolls it back when it starts, and starts the program again, so the program hands over to it
// before anything else.
//
// The marker and the lock are the installer's (the program shares no code with it): their names
// here must stay those the installer writes.
class InterruptedUpdate
{
public:
    enum State {
        None,        // no marker: the installation is whole
        Interrupted, // a marker nobody works on: an update died
        Running,     // an installer holds the lock (or it cannot be told): left alone
    };
    using Launch = std::function<bool(const QString &program)>;

    static State check(const QString &appDir);
    // The installer of the installation in appDir.
    static QString installerProgram(const QString &appDir);

    // At start-up: with an interrupted update, starts the installer without arguments (launch
    // replaces the detached start in tests). True when it was started: the program then exits.
    static bool handOver(const QString &appDir, const Launch &launch = Launch());
};
