#pragma once

// Ends the event loop cleanly on SIGTERM, SIGINT and SIGHUP (desktop logout, `kill`), so the
// program shuts down in order and releases its single-instance lock.
namespace Termination {
void quitOnSignals();
}
