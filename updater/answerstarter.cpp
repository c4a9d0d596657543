/*
 * Builds the program's path from the installation folder and hands it to a replaceable launch
 * function, whose failure only reaches the log.
 */
#include "updater/answerstarter.h"

#include <QDebug>
#include <QProcess>
#include <QStringList>

namespace {

bool launchDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace

AnswerStarter::AnswerStarter() : mLaunch(&launchDetached) {}

AnswerStarter::AnswerStarter(const Launch &launch) : mLaunch(launch) {}

QString AnswerStarter::programPath(const QString &installDir)
{
    return installDir + QStringLiteral("/Answer");
}

void AnswerStarter::start(const QString &installDir, const QStringList &arguments) const
{
    const QString path = programPath(installDir);
    qDebug() << "begin exec " << path << arguments;
    // An empty launch counts as a failed start, since calling an empty std::function would throw.
    if (!mLaunch || !mLaunch(path, arguments))
        qDebug() << "cannot start" << path;
}
