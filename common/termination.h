#pragma once

#include <functional>

// Ends the event loop cleanly on SIGTERM, SIGINT and SIGHUP (desktop logout, `kill`), so the
// program shuts down in order and releases what it holds. Call it once the application object
// exists.
namespace Termination {
void quitOnSignals();

// Follows the desktop's session manager: a logout or shutdown is never refused (the windows are not
// asked to close while the session saves, so a window that turns away a close cannot cancel it),
// and when the session ends the program quits as on a termination signal, storing what it stores
// on its way out; the session manager's connection breaking at the end ends nothing, and the
// session is asked never to restart the program (the desktop's autostart starts it). Call it once
// the application object exists.
void followSession();

// The X server went away: Qt then ends the process at once, whatever still runs (threads, files
// half written). `endInOrder` runs first, as the end of the event loop would have run it; then the
// process ends with 1. Call it once the log's message handler is in place.
void whenDisplayGoes(std::function<void()> endInOrder);

// Asked on the event loop when a signal arrives: while it returns true the program does not shut
// down in order but ends at once, as the signal ends a program by default (work that must not be
// cut short by an orderly shutdown, and that the next start repairs as after a crash). Empty:
// always in order.
void setEndAbruptlyWhile(std::function<bool()> busy);

// Once the program's end is decided (its event loop has returned): whatever its teardown still
// waits for (a decoder or renderer of an outside file finishing its frame) holds it at most
// `seconds`, after which the process ends with `code` at once.
void endWithin(int seconds, int code);

// An exception that nothing catches ends the program as a fatal message does: its text goes
// through the message handler (the program's log) before the abort, where it would reach
// standard error only.
void sayWhyOnUncaughtException();
} // namespace Termination
