#pragma once

#include <QByteArray>
#include <QString>

// Without a session bus (a bare X session), the first use of D-Bus by Qt (the accessibility
// bridge, the tray icon, the platform theme) or by the web engine has libdbus start one with
// "dbus-launch --autolaunch": a bus and its launcher that outlive the program, and a file under
// ~/.dbus. The program then runs without a bus instead, and so does what it starts. Every program
// of the suite says so first in its main(), whoever started it.
namespace SessionBus {

// What DBUS_SESSION_BUS_ADDRESS is to be: empty to leave it as it is (it is set, or the runtime
// folder's "bus" socket is there, which libdbus takes), else "disabled:", an address no library
// connects to or launches a bus for.
QByteArray addressWithout(const QByteArray &current, const QString &runtimeDir);

// Sets it for this process and what it starts, before anything uses D-Bus; true when it did.
bool preventAutolaunch();

} // namespace SessionBus
