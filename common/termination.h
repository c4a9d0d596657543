#pragma once

#include <functional>

// Ends the event loop cleanly on SIGTERM, SIGINT and SIGHUP (desktop logout, `kill`), so the
// program shuts down in order and releases what it holds. Call it once the application object
// exists.
namespace Termination {
void quitOnSignals();

// Asked on the event loop when a signal arrives: while it returns true the program does not shut
// down in order but ends at once, as the signal ends a program by default (work that must not be
// cut short by an orderly shutdown, and that the next start repairs as after a crash). Empty:
// always in order.
void setEndAbruptlyWhile(std::function<bool()> busy);

// Once the program's end is decided (its event loop has returned): whatever its teardown still
// waits for (a decoder or renderer of an outside file finishing its frame) holds it at most
// `seconds`, after which the process ends with `code` at once.
void endWithin(int seconds, int code);
} // namespace Termination
