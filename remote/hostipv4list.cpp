#include "remote/hostipv4list.h"

#include <QDebug>
#include <QNetworkInterface>
#include <QStringList>

namespace {

HostAddressSource &hostAddressSource()
{
    static HostAddressSource source;
    return source;
}

constexpr quint32 kLoopbackIPv4 = 0x7F000001; // 127.0.0.1

} // namespace

void setHostAddressSource(HostAddressSource source)
{
    hostAddressSource() = std::move(source);
}

QString hostIPv4List()
{
    const HostAddressSource &source = hostAddressSource();
    return hostIPv4List(source ? source() : QNetworkInterface::allAddresses());
}

QString hostIPv4List(const QList<QHostAddress> &addresses)
{
    QStringList kept;
    for (const QHostAddress &address : addresses) {
        bool isIPv4 = false;
        const quint32 value = address.toIPv4Address(&isIPv4);
        if (!isIPv4 || value == 0 || value == kLoopbackIPv4)
            continue;
        // Dotted form also for an IPv4 address written as IPv6 (::ffff:a.b.c.d).
        kept << QHostAddress(value).toString();
    }
    const QString list = kept.join(QLatin1Char(','));
    qInfo().noquote() << QStringLiteral("host ip: ") + list;
    return list;
}
