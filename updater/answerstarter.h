#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts the main program of an installation again once the installer is done with it: detached,
// without waiting for it, and without argument (a fresh first instance) unless it hands on the
// arguments the program was started with.
// Tests replace the launch to see what would be started.
class AnswerStarter
{
public:
    using Launch = std::function<bool(const QString &program, const QStringList &arguments)>;

    // Starts the program for real.
    AnswerStarter();
    explicit AnswerStarter(const Launch &launch);

    // The main program of the installation.
    static QString programPath(const QString &installDir);

    // Logs "begin exec " with the program and starts it. A program that does not start is
    // logged; the installer goes on all the same.
    void start(const QString &installDir, const QStringList &arguments = QStringList()) const;

private:
    Launch mLaunch;
};
