#include "platform/neighbourtable.h"

#include <QFile>
#include <QList>

namespace {

// The table's flags: an entry whose address the kernel has not resolved yet has ATF_COM clear.
constexpr int kCompleteFlag = 0x2;

} // namespace

NeighbourTable::Entry NeighbourTable::entryIn(const QByteArray &table, const QHostAddress &address)
{
    Entry entry;
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (!isIpv4)
        return entry;
    const QByteArray wanted = QHostAddress(ipv4).toString().toLatin1();
    const QList<QByteArray> lines = table.split('\n');
    // The first line names the columns.
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines.at(i).simplified().split(' ');
        if (columns.size() < 4 || columns.at(0) != wanted)
            continue;
        entry.listed = true;
        bool ok = false;
        const int flags = columns.at(2).toInt(&ok, 16);
        if (ok && (flags & kCompleteFlag))
            entry.linkAddress = QString::fromLatin1(columns.at(3)).toUpper();
        return entry;
    }
    return entry;
}

NeighbourTable::Entry NeighbourTable::entryOf(const QHostAddress &address) const
{
    QFile file(mPath);
    if (!file.open(QIODevice::ReadOnly))
        return Entry();
    // Small: a line per neighbour, bounded by the kernel's neighbour cache.
    return entryIn(file.readAll(), address);
}

QString NeighbourTable::linkAddressOf(const QHostAddress &address) const
{
    return entryOf(address).linkAddress;
}

bool NeighbourTable::lists(const QHostAddress &address) const
{
    return entryOf(address).listed;
}
