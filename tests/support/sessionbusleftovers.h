#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// For a program run with a home of the test's own and no session bus: libdbus, where dbus-x11 is
// installed, would launch a bus ("dbus-launch --autolaunch" and a dbus-daemon) that outlives the
// program and write its address under the home's .dbus. The launched processes inherit the
// program's environment, so they are found by the home in it.
class NoSessionBus
{
public:
    // Takes the bus address out of this process's environment (and what it starts) while it lives.
    NoSessionBus() : mBefore(qgetenv("DBUS_SESSION_BUS_ADDRESS")) { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    ~NoSessionBus()
    {
        if (!mBefore.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", mBefore);
    }
    NoSessionBus(const NoSessionBus &) = delete;
    NoSessionBus &operator=(const NoSessionBus &) = delete;

    // Whether a bus would be launched here at all: dbus-launch is installed.
    static bool canAutolaunch()
    {
        for (const QString &folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'))) {
            if (!folder.isEmpty() && QFile::exists(folder + QStringLiteral("/dbus-launch")))
                return true;
        }
        return false;
    }

    // Processes still running with `home` as HOME: "<pid> <command>" each.
    static QStringList processesWithHome(const QString &home)
    {
        QStringList found;
        const QByteArray wanted = "HOME=" + QFile::encodeName(home);
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (pid.toLongLong() <= 0)
                continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains(wanted))
                continue;
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            command.open(QIODevice::ReadOnly);
            found << pid + QLatin1Char(' ') + QString::fromLocal8Bit(command.readAll().replace('\0', ' ').trimmed());
        }
        return found;
    }

private:
    QByteArray mBefore;
};
