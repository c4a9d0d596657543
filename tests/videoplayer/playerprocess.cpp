/*
 * Runs the player as a child process: its output gathers in one log, and the waits keep the event
 * loop turning until a text appears or the process ends. Environment changes count only for a
 * later start().
 */
#include "playerprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QtTest>

#include <csignal>

PlayerProcess::PlayerProcess(const QString &program) : mProgram(program)
{
    mProcess.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), mHome.path());
    mProcess.setProcessEnvironment(env);
}

PlayerProcess::~PlayerProcess()
{
    // Ended here, while mHome still exists, because the child uses that folder as its data home.
    if (isRunning()) {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
}

QString PlayerProcess::builtProgram()
{
    return QStringLiteral(VIDEOPLAYER_PROGRAM);
}

QString PlayerProcess::copyProgram(const QString &dir, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name;
    // QFile::copy() does not overwrite, so an earlier copy has to go first.
    QFile::remove(path);
    if (!QFile::copy(builtProgram(), path))
        return QString();
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

void PlayerProcess::setEnvironmentValue(const QString &name, const QString &value)
{
    QProcessEnvironment env = mProcess.processEnvironment();
    env.insert(name, value);
    mProcess.setProcessEnvironment(env);
}

void PlayerProcess::signal(int signo)
{
    if (isRunning())
        ::kill(pid_t(mProcess.processId()), signo);
}

void PlayerProcess::start(const QStringList &arguments)
{
    mLog.clear();
    mProcess.start(mProgram, arguments);
}

QString PlayerProcess::log()
{
    // readAll() drains the process's buffer, so the pieces are kept in mLog.
    mLog += QString::fromUtf8(mProcess.readAll());
    return mLog;
}

bool PlayerProcess::waitForExit(int timeoutMs)
{
    // qWaitFor() processes events, which lets QProcess notice the exit.
    const bool ended = QTest::qWaitFor([this] { return !isRunning(); }, timeoutMs);
    log();
    return ended;
}

bool PlayerProcess::waitForLog(const QString &text, int timeoutMs)
{
    return QTest::qWaitFor([this, &text] { return log().contains(text); }, timeoutMs);
}
