#pragma once

#include <QHostAddress>
#include <QString>

// The kernel's table of IPv4 neighbours (/proc/net/arp): which link-layer address a host on the
// local network has, as the kernel learned it from the host's own frames. A text that a host
// sends can claim any address; its frames carry its own.
class NeighbourTable
{
public:
    // The neighbour's link-layer address in upper case ("0C:0C:0C:00:00:01"), empty when the
    // table holds no complete entry for it.
    static QString linkAddressOf(const QHostAddress &address);
    // Whether the table read is the kernel's (not a file given for tests).
    static bool isKernelTable();
    // Tests: reads this file (in the kernel table's format) instead; empty: the kernel's again.
    static void setTablePath(const QString &path);
};
