#pragma once

#include <QString>

// Takes the process off every network: it moves into a network namespace of its own, in which
// only a loopback interface exists and it is left down, so nothing the process or its children
// start later (the web engine, its DNS look-ups, peer connections over TCP or UDP) has a route
// anywhere, the PC's own services on 127.0.0.1 included. An ordinary user gets the namespace
// through a user namespace of its own that maps the user and group to themselves (files keep
// their owners); root needs none.
//
// Call first thing, while the process has a single thread: a namespace cannot be entered by a
// process with several.
namespace NetworkConfinement {

// Whether the process now has no network; *why says what failed when it has not.
bool enter(QString *why);

// Whether the calling process has a network interface other than a loopback that is down:
// false once enter() has succeeded.
bool hasNetwork();

} // namespace NetworkConfinement
