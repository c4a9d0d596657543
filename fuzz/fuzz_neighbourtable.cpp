// The neighbour table the station search trusts for a host's link-layer address, in the kernel's
// format (/proc/net/arp), whatever a table holds: an address is given a link-layer address only
// by a complete entry of its own, in upper case, and the table read from a file says what its
// text says.
// Input: the table's text.

#include "fuzzkit.h"

#include "platform/neighbourtable.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    static QTemporaryDir *root = new QTemporaryDir;
    const QByteArray table(reinterpret_cast<const char *>(data), int(size));
    const QString path = root->path() + QStringLiteral("/arp");
    fuzzkit::writeFile(path, table);
    const NeighbourTable file(path);

    // The addresses the table names in its first column, and a few it may not.
    QList<QHostAddress> addresses{QHostAddress(QStringLiteral("10.88.0.2")),
                                  QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("::1"))};
    const QList<QByteArray> lines = table.split('\n');
    for (int i = 1; i < lines.size() && addresses.size() < 16; ++i) {
        const QHostAddress address(QString::fromLatin1(lines.at(i).simplified().split(' ').first()));
        if (!address.isNull())
            addresses << address;
    }
    for (const QHostAddress &address : qAsConst(addresses)) {
        const NeighbourTable::Entry entry = NeighbourTable::entryIn(table, address);
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            bool mapped = false;
            address.toIPv4Address(&mapped);
            if (!mapped)
                FUZZ_CHECK(!entry.listed);
        }
        if (!entry.linkAddress.isEmpty()) {
            FUZZ_CHECK(entry.listed);
            FUZZ_CHECK(entry.linkAddress == entry.linkAddress.toUpper());
            FUZZ_CHECK(!entry.linkAddress.contains(QLatin1Char(' ')));
        }
        FUZZ_CHECK(file.linkAddressOf(address) == entry.linkAddress);
        FUZZ_CHECK(file.lists(address) == entry.listed);
    }
    return 0;
}
