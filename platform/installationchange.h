#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

class QProcess;

// Whether the program's file was replaced while it runs: an update made by another account, or a
// package upgraded by the administrator. The plugins and helper programs beside it then belong to
// another release, and loading them fails in ways that tell the teacher nothing: the program says
// so and asks for a restart instead.
namespace InstallationChange {
// `programFile`: where the program was started from (its folder's "Answer"). True when that file
// is gone or is no longer the file this process runs.
bool happened(const QString &programFile);
// The same for this program.
bool happened();
// What the teacher is told.
QString restartText();
// Whether `what` (a plugin, a helper program of the installation) must not be loaded or started
// now, because the installation it would come from is no longer this program's: logged so once
// per call. Every loader and starter of the installation's own files asks, whatever asked it.
bool refuses(const char *what);
// Starts `program` of the installation in `process`, or, when refuses(what), starts nothing and
// has the process report FailedToStart (queued), so its owner takes its usual way for a helper
// that cannot start.
void start(QProcess *process, const char *what, const QString &program, const QStringList &arguments,
           QIODevice::OpenMode mode = QIODevice::ReadWrite);
} // namespace InstallationChange
