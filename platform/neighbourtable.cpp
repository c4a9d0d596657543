#include "platform/neighbourtable.h"

#include <QFile>
#include <QStringList>

namespace {

const QString kKernelTable = QStringLiteral("/proc/net/arp");

QString &tablePath()
{
    static QString path = kKernelTable;
    return path;
}

// The table's flags: an entry whose address the kernel has not resolved yet has ATF_COM clear.
constexpr int kCompleteFlag = 0x2;

} // namespace

QString NeighbourTable::linkAddressOf(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (!isIpv4)
        return QString();
    QFile file(tablePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString wanted = QHostAddress(ipv4).toString();
    // The table is small: a line per neighbour, after a line of column names.
    file.readLine(4096);
    while (!file.atEnd()) {
        const QStringList columns =
            QString::fromLatin1(file.readLine(4096)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.size() < 4 || columns.at(0) != wanted)
            continue;
        bool ok = false;
        const int flags = columns.at(2).toInt(&ok, 16);
        if (!ok || !(flags & kCompleteFlag))
            return QString();
        return columns.at(3).toUpper();
    }
    return QString();
}

bool NeighbourTable::isKernelTable()
{
    return tablePath() == kKernelTable;
}

void NeighbourTable::setTablePath(const QString &path)
{
    tablePath() = path.isEmpty() ? kKernelTable : path;
}
