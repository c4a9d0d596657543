#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One running Answer (or any program: setpriv in front of it, say), its standard output and error
// collected line by line. Killed when it goes, if it still runs.
class AnswerProcess
{
public:
    // Starting the program takes seconds on a loaded machine; waits allow for it.
    static constexpr int kStartMs = 30000;

    // The system's environment for a run of the program on the offscreen platform, its
    // installation in appDir and its single-instance names in a folder of the test's own (ipcDir),
    // apart from other tests and a real instance.
    static QProcessEnvironment environment(const QString &appDir, const QString &ipcDir);

    AnswerProcess(const QProcessEnvironment &env, const QStringList &args = {});
    AnswerProcess(const QProcessEnvironment &env, const QString &program, const QStringList &args);
    ~AnswerProcess();

    // Waits until a line containing text has been printed; false when the program ended or the
    // time ran out first. The wait ends as soon as the line is there.
    bool waitFor(const QString &text, int timeoutMs = kStartMs);
    QString output();
    QProcess &process() { return mProcess; }
    qint64 pid() const { return mProcess.processId(); }
    void signal(int signo);
    // The shared libraries mapped into the running process (the files of /proc/<pid>/maps).
    QStringList mappedFiles() const;

private:
    bool read();

    QProcess mProcess;
    QByteArray mOutput;
};
