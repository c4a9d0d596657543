/*
 * Picks a D-Bus session address from the two environment values preventAutolaunch() reads, and
 * writes it back only when the decision is not empty.
 */
#include "common/sessionbus.h"

#include <QFile>

#include <sys/stat.h>

namespace SessionBus {

QByteArray addressWithout(const QByteArray &current, const QString &runtimeDir)
{
    if (!current.isEmpty())
        return QByteArray();
    struct stat bus
    {
    };
    // A plain file or folder named "bus" fails S_ISSOCK and does not count.
    if (!runtimeDir.isEmpty() &&
        ::stat(QFile::encodeName(runtimeDir + QStringLiteral("/bus")).constData(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode))
        return QByteArray();
    return QByteArrayLiteral("disabled:");
}

bool preventAutolaunch()
{
    const QByteArray address =
        addressWithout(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (address.isEmpty())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

} // namespace SessionBus
