#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

// Where the host's addresses come from: every address of every network interface, in the order
// the system lists them.
using HostAddressSource = std::function<QList<QHostAddress>()>;

// The host's IPv4 addresses that a phone on the LAN may reach, in dotted form joined by ","
// without spaces: every address with an IPv4 value other than 0, except 127.0.0.1. Other
// loopback, link-local and down or virtual adapters' addresses stay in: the phone tries each.
QString hostIPv4List();
// The same over the given addresses, in their order.
QString hostIPv4List(const QList<QHostAddress> &addresses);

// Replaces the system's address list for hostIPv4List() (tests give a fixed one); an empty
// function puts the system's back.
void setHostAddressSource(HostAddressSource source);
