#pragma once

#include <QtGlobal>

// A TCP peer that falls silent (power or cable lost, its address taken over on the network) sends
// no FIN: without a watch the connection stays established for hours and everything written to
// it waits unacknowledged. The kernel is asked to probe an idle connection often and to give up on
// a silent one within seconds, whether it was idle or had data under way.
namespace TcpLiveness {

struct Bounds
{
    int idleSeconds = 4;     // quiet time before the first probe
    int intervalSeconds = 2; // between probes
    int probes = 3;          // unanswered probes that end the connection
    int userTimeoutMs = 10000; // data unacknowledged this long ends it too
};

// Sets the watch on a connected socket; false (and errno) when the system refused an option.
bool watch(qintptr descriptor, const Bounds &bounds = Bounds());

} // namespace TcpLiveness
