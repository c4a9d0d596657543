#include "updater/answerstarter.h"

#include <QDebug>
#include <QProcess>
#include <QStringList>

namespace {

bool launchDetached(const QString &program)
{
    return QProcess::startDetached(program, QStringList());
}

} // namespace

AnswerStarter::AnswerStarter() : mLaunch(&launchDetached) {}

AnswerStarter::AnswerStarter(const Launch &launch) : mLaunch(launch) {}

QString AnswerStarter::programPath(const QString &installDir)
{
    return installDir + QStringLiteral("/Answer");
}

void AnswerStarter::start(const QString &installDir) const
{
    const QString path = programPath(installDir);
    qDebug() << "begin exec " << path;
    if (!mLaunch || !mLaunch(path))
        qDebug() << "cannot start" << path;
}
