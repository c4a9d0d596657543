#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// A table of IPv4 neighbours in the kernel's format (/proc/net/arp): which link-layer address a
// host on the local network has, as the kernel learned it from the host's own frames. A text that
// a host sends can claim any address; its frames carry its own. The program reads the kernel's
// table; whoever owns a table may give it another file of the same format.
class NeighbourTable
{
public:
    static QString kernelTablePath() { return QStringLiteral("/proc/net/arp"); }

    explicit NeighbourTable(const QString &path = kernelTablePath()) : mPath(path) {}

    QString path() const { return mPath; }
    // The neighbour's link-layer address in upper case ("0C:0C:0C:00:00:01"), empty when the
    // table holds no complete entry for it.
    QString linkAddressOf(const QHostAddress &address) const;
    // Whether the table holds an entry for the address at all, complete or not.
    bool lists(const QHostAddress &address) const;

    // The reading itself, over the table's text.
    struct Entry
    {
        bool listed = false;
        QString linkAddress; // empty unless complete
    };
    static Entry entryIn(const QByteArray &table, const QHostAddress &address);

private:
    Entry entryOf(const QHostAddress &address) const;

    QString mPath;
};
