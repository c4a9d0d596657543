#pragma once

#include <QString>

#include <functional>

// Starts the main program of an installation again once the installer is done with it: detached
// and without argument, so that it starts as a fresh first instance, and without waiting for it.
// Tests replace the launch to see what would be started.
class AnswerStarter
{
public:
    using Launch = std::function<bool(const QString &program)>;

    // Starts the program for real.
    AnswerStarter();
    explicit AnswerStarter(const Launch &launch);

    // The main program of the installation.
    static QString programPath(const QString &installDir);

    // Logs "begin exec " with the program and starts it. A program that does not start is
    // logged; the installer goes on all the same.
    void start(const QString &installDir) const;

private:
    Launch mLaunch;
};
