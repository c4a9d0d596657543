#include "foundation/interruptedupdate.h"

#include "platform/detachedstart.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The installer's names, in the "updater" folder of the installation.
QString updateMarkerPath(const QString &appDir)
{
    return appDir + QStringLiteral("/updater/update.marker");
}

QString updateLockPath(const QString &appDir)
{
    return appDir + QStringLiteral("/updater/update.lock");
}

// Whether an installer holds the lock. A running installer keeps the file locked; the system
// frees the lock when the installer ends in any way. A file that cannot be opened cannot be
// tested: it counts as held, since a second installer must never start over a running one.
bool updateLockHeld(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno != ENOENT;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool startInstallerDetached(const QString &program)
{
    return DetachedStart::start(program, QStringList());
}

} // namespace

InterruptedUpdate::State InterruptedUpdate::check(const QString &appDir)
{
    const QFileInfo marker(updateMarkerPath(appDir));
    if (!marker.exists() && !marker.isSymLink())
        return None;
    return updateLockHeld(updateLockPath(appDir)) ? Running : Interrupted;
}

QString InterruptedUpdate::installerProgram(const QString &appDir)
{
    return appDir + QStringLiteral("/updater/Updater");
}

bool InterruptedUpdate::handOver(const QString &appDir, const Launch &launch)
{
    const State state = check(appDir);
    if (state == Running)
        qInfo() << "an update of the installation is running (or its lock cannot be read), left alone:"
                << updateMarkerPath(appDir);
    if (state != Interrupted)
        return false;
    const QString installer = installerProgram(appDir);
    qInfo() << "an update of the installation did not finish, starting the installer to roll it back:"
            << installer;
    const bool started = launch ? launch(installer) : startInstallerDetached(installer);
    if (!started)
        qWarning() << "cannot start the installer, starting on the installation as it is:" << installer;
    return started;
}
