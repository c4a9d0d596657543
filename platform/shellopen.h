#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Hands a local file to the desktop, which opens it with the program associated with its type.
// The path travels as the one argument of the desktop's opener ("xdg-open"), started detached and
// never through a command interpreter, so no character of the name (a space, "&", a quote) can
// make it another command. Safe to call from any thread: it touches no GUI object, so a pool
// thread may wait for the start instead of the GUI thread.
namespace ShellOpen {

// Starts `program` with `arguments`, detached; true when it started.
using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

// Starts the desktop's opener for `path`; true when the opener started (what it then does with
// the file is not known here). Only documents and media go (OpenableFile); any other file is
// refused and logged.
bool openFile(const QString &path);

// Runs the desktop's opener for `path` and waits for its answer, at most graceMs: false when it
// could not start or ended with a failure (no program for the type, an unreadable file) within
// that time. An opener still running after graceMs (some run the program in the foreground)
// counts as a success and is left to run. Blocks the calling thread: for pool threads.
bool openFileAndWait(const QString &path, int graceMs = 10000);

// The same in two halves: starts the desktop's opener for `path` on the calling thread (quick)
// and returns what waits for its answer, at most graceMs, as openFileAndWait does; that is to be
// called once, on any thread (a pool thread: it blocks). A file that is refused or an opener
// that cannot start gives a waiter that answers false at once.
using Answer = std::function<bool()>;
Answer startOpener(const QString &path, int graceMs = 10000);

// Puts `starter` in the place of QProcess::startDetached (tests record what would be started);
// an empty function restores it.
void setStarter(Starter starter);

} // namespace ShellOpen
