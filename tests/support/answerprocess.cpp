/*
 * Runs a program as a child process and gathers what it prints. Both constructors start it at
 * once, and output() and waitFor() pull new bytes through read() into one growing buffer, so
 * nothing arrives there unless one of them is called. The destructor kills a child that still
 * runs.
 */
#include "answerprocess.h"

#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <csignal>

QProcessEnvironment AnswerProcess::environment(const QString &appDir, const QString &ipcDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), ipcDir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), ipcDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ANSWER_APP_DIR"), appDir);
    return env;
}

AnswerProcess::AnswerProcess(const QProcessEnvironment &env, const QStringList &args)
    : AnswerProcess(env, TestEnv::answerProgram(), args)
{
}

AnswerProcess::AnswerProcess(const QProcessEnvironment &env, const QString &program, const QStringList &args)
{
    mProcess.setProcessEnvironment(env);
    // Standard error joins standard output here, so the single readAll() in read() collects both.
    mProcess.setProcessChannelMode(QProcess::MergedChannels);
    mProcess.start(program, args);
}

AnswerProcess::~AnswerProcess()
{
    if (mProcess.state() != QProcess::NotRunning) {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
}

// Searches everything printed since the start, so text from before the call counts at once.
bool AnswerProcess::waitFor(const QString &text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!output().contains(text)) {
        // A process that has ended may leave unread output: the loop goes on until read() brings
        // nothing more, then looks one last time.
        if (timer.elapsed() > timeoutMs || (mProcess.state() == QProcess::NotRunning && !read()))
            return output().contains(text);
        mProcess.waitForReadyRead(100);
        read();
    }
    return true;
}

QString AnswerProcess::output()
{
    read();
    return QString::fromUtf8(mOutput);
}

void AnswerProcess::signal(int signo)
{
    ::kill(pid_t(mProcess.processId()), signo);
}

QStringList AnswerProcess::mappedFiles() const
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(mProcess.processId()));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    QSet<QString> seen;
    // address perms offset dev inode path
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The path runs from the first slash to the line's end; entries without one, such as
        // [heap], are skipped.
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        // A library is usually mapped in several segments, one line each; it is listed once, at
        // its first place.
        if (!seen.contains(path)) {
            seen.insert(path);
            files << path;
        }
    }
    return files;
}

bool AnswerProcess::read()
{
    const QByteArray more = mProcess.readAll();
    mOutput += more;
    return !more.isEmpty();
}
