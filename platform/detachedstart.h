#pragma once

#include <QString>
#include <QStringList>

// Starts a program that outlives us (the update installer, the program started again, the
// desktop's opener) in a session of its own, with nothing open of ours but standard input,
// output and error. A descriptor it inherited would keep our peers waiting for its end: the web
// engine's helpers, for one, stay until the last holder of their socket closes it.
namespace DetachedStart {

// Starts `program` with `arguments` (a list, never a shell string), without waiting for it; false
// when it could not be started (not found, not executable). *pid gets its process id.
bool start(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);

} // namespace DetachedStart
