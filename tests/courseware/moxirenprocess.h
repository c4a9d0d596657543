#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built Moxiren as the media operator runs it: the file as its one argument, words on its
// input, what it reports read from its output a line at a time.
class MoxirenProcess
{
public:
    explicit MoxirenProcess(const QStringList &arguments, const QProcessEnvironment &environment =
                                                              QProcessEnvironment::systemEnvironment());
    ~MoxirenProcess();

    void send(const QByteArray &bytes) { mProcess.write(bytes); }
    void closeInput() { mProcess.closeWriteChannel(); }
    qint64 processId() const { return mProcess.processId(); }

    // The next line that starts with the prefix, after those already taken; empty on time-out
    // or when the program has ended.
    QString waitForLine(const QString &prefix, int timeoutMs = 20000);
    // The number after "name: " in the next such line; NaN when none came.
    double waitForValue(const QString &name);

    bool waitForExit(int timeoutMs = 20000) { return mProcess.waitForFinished(timeoutMs); }
    int exitCode() const { return mProcess.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return mProcess.exitStatus(); }
    // Its standard error and the lines read so far, for failure messages.
    QString diagnostics();

private:
    QProcess mProcess;
    QStringList mLines;
    QString mStandardError;
};
