#include "shell/updatercommandline.h"

#include "platform/detachedstart.h"
#include <QCoreApplication>
#include <QDir>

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
    return DetachedStart::start(program, arguments);
}

void UpdaterCommandLine::quit()
{
    QCoreApplication::quit();
}
