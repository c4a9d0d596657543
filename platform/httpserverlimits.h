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
    // The request line and headers must be in within this time of their first byte; bytes do
    // not extend it, so a client cannot hold a connection by trickling a head. The body keeps
    // only the idle rule, so that a slow upload goes on as long as it moves.
    int headDeadlineMs = 10000;
    // A body must come at this rate at least, measured over each window of this length from its
    // head's end: a body trickled slower is cut, so that connections cannot be held by bodies
    // that never end.
    qint64 minBodyBytesPerSecond = 1024;
    int bodyRateWindowMs = 15000;
    // Open connections from one peer address, and from all together; a connection past either
    // is closed as soon as it is accepted, except that at the total bound an address holding
    // fewer than its fair share is served in place of a connection of the address holding the
    // most (its oldest idle one, else the one quiet longest, whatever it is doing).
    int maxConnectionsPerPeer = 32;
    int maxConnections = 256;
    // Bodies past 64 KiB wait in temporary files: all of them together may take this much, and
    // none may leave less free on the temporary disk than the larger of this floor and 5 % of
    // the disk. A body is measured by the length it declares as soon as its head is in, and
    // again as it grows; one that would pass either bound is refused.
    qint64 spoolBudgetBytes = qint64(2) << 30;
    qint64 spoolFloorBytes = qint64(1) << 30;
};
