#include "shell/updatercommandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

QString UpdaterCommandLine::program(const QString &appDir)
{
    return QDir::fromNativeSeparators(appDir) + QStringLiteral("/updater/Updater");
}

QStringList UpdaterCommandLine::arguments(const QString &releasePath, const QString &appDir)
{
    return {QDir::fromNativeSeparators(releasePath), QDir::fromNativeSeparators(appDir)};
}

bool UpdaterCommandLine::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

void UpdaterCommandLine::quit()
{
    QCoreApplication::quit();
}
