#pragma once

#include <QString>
#include <QVariant>

// The station's files in the data directory: r2208.conf (which station and how to reach it) and
// answer.ini (the rolling question id). Every key is named here once; each call reads or writes
// the file afresh.
namespace StationConfig {

// r2208.conf "device/type": "bluetooth" (the default), "NET" or "DYNAMIC_NET".
QString deviceType();
// r2208.conf "device/addr": the Bluetooth station's address or the network station's MAC.
QString deviceAddress();
// r2208.conf "device/name": the chosen station's name as the set-up wizard reported it.
QString deviceName();
// r2208.conf "device/net_ip": the wired station's fixed address; no default.
QString netIp();
// r2208.conf "device/addr_ip": the network station's IPv4 address when it was last linked, kept
// beside its MAC ("device/addr"); empty unless "device/addr" is `mac`.
QString linkedIp(const QString &mac);
bool setLinkedIp(const QString &mac, const QString &ip);

// The settings panel's writes, each synced at once; false when the file could not be written.
// A new transport type forgets the station chosen for the old one (name and address empty), and
// another station chosen forgets where the last one was linked.
bool setTransport(const QString &type);
// The station chosen in the set-up wizard; the transport type stays.
bool setStation(const QString &name, const QString &address);
bool setNetIp(const QString &ip);
// r2208.conf "device/broadcast": where the network search goes, the limited broadcast by default.
QString broadcast();

// answer.ini "answer/qid" as stored (invalid when absent).
QString answerFilePath();
QVariant storedQid();
// Writes and syncs; false when the file could not be written.
bool saveQid(int qid);

} // namespace StationConfig
