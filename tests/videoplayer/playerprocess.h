#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built OrvixVideoPlayer run as a child process, as the class board runs it: arguments in,
// exit code out. Its log (standard error and output) is collected; its per-user data folder goes
// to a throw-away place.
class PlayerProcess
{
public:
    // The program as built; or a copy under another name in a folder of its own, which is then
    // its application directory.
    explicit PlayerProcess(const QString &program = builtProgram());
    ~PlayerProcess();

    static QString builtProgram();
    // Copies the built program into dir under name; the path of the copy, empty on failure.
    static QString copyProgram(const QString &dir, const QString &name);

    // Before start(): a variable of the program's environment.
    void setEnvironmentValue(const QString &name, const QString &value);
    void start(const QStringList &arguments);
    // Writes to the program's standard input.
    void send(const QByteArray &bytes) { mProcess.write(bytes); }
    // Sends the signal to the running program.
    void signal(int signo);
    // True when the program ended by itself within the time.
    bool waitForExit(int timeoutMs);
    // True when the log holds the text within the time (or already does).
    bool waitForLog(const QString &text, int timeoutMs);
    bool isRunning() const { return mProcess.state() != QProcess::NotRunning; }
    int exitCode() const { return mProcess.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return mProcess.exitStatus(); }
    QString log();

private:
    QString mProgram;
    QTemporaryDir mHome;
    QProcess mProcess;
    QString mLog;
};
