#pragma once

#include <QtGlobal>

// What one connection of the server kit may cost: past a bound the request is refused and the
// connection closed, while every other connection is served on.
struct HttpServerLimits
{
    // The request line and the header lines together.
    qint64 maxHeaderBytes = 64 * 1024;
    qint64 maxBodyBytes = qint64(1) << 30;
    // A connection without a byte in or out for this long is closed, also while its request
    // waits for a reply that never comes.
    int idleTimeoutMs = 30000;
};
