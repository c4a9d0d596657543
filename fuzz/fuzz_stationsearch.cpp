// The replies to the station search and scan, through the network transport as it takes them:
// the hosts of a classroom answer with any text. A scan offers each answering host at most once,
// as an entry of exactly its four fields with the host's own address and a usable MAC; a search
// takes only a host whose neighbour entry is the station's MAC (or this PC itself), and tells the
// teacher of an impostor and of a contested station at most once each.
// Input: byte 0: bit 0 a search (else a scan), the other bits with byte 1 choose the sender of
// each datagram (two bits each, of four hosts); the rest: the datagrams, cut at each 0xFF byte.

#include "fuzzkit.h"

#include "platform/neighbourtable.h"
#include "station/basedevice.h"
#include "station/dynamicsocketwrapper.h"
#include "station/keyvaluepairs.h"
#include "testenv.h"

#include <QHostAddress>
#include <QMap>
#include <QSettings>
#include <QSet>
#include <QTemporaryDir>

namespace {

const QString kStationMac = QStringLiteral("0C:0C:0C:00:00:01");

// Four hosts: the station, a device of another MAC, one not resolved yet, and this PC.
const char *const kSenders[] = {"10.88.0.2", "10.88.0.3", "10.88.0.4", "127.0.0.1"};

struct Rig
{
    TestEnv env;
    QTemporaryDir dir;
    QString table;
    Rig()
    {
        // Nothing the transport sends may leave this machine.
        QSettings conf(env.dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/broadcast"), QStringLiteral("127.255.255.255"));
        conf.sync();
        table = dir.filePath(QStringLiteral("arp"));
        fuzzkit::writeFile(table, "IP address       HW type     Flags       HW address            Mask     Device\n"
                                  "10.88.0.2        0x1         0x2         0c:0c:0c:00:00:01     *        eth0\n"
                                  "10.88.0.3        0x1         0x2         aa:00:00:00:00:09     *        eth0\n"
                                  "10.88.0.4        0x1         0x0         00:00:00:00:00:00     *        eth0\n");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    static Rig *rig = new Rig;
    if (size < 2)
        return 0;
    const bool search = data[0] & 1;
    quint32 choices = (quint32(data[0]) >> 1) | (quint32(data[1]) << 7);
    const QList<QByteArray> datagrams =
        QByteArray(reinterpret_cast<const char *>(data + 2), int(size - 2)).split(char(0xFF));

    DynamicSocketWrapper wrapper(nullptr, NeighbourTable(rig->table));
    wrapper.setSearchPort(9);    // discard: nobody answers on loopback
    wrapper.setStationPort(1);   // a link attempt is refused at once
    wrapper.setSettleInterval(0);
    QStringList scanned;
    int told = 0;
    QObject::connect(&wrapper, &BaseDevice::device_scaned, [&scanned](const QString &d) { scanned << d; });
    QObject::connect(&wrapper, &BaseDevice::report_error, [&told](const QString &) { ++told; });
    if (search)
        wrapper.connectDevice(kStationMac);
    else
        wrapper.startScan();

    QSet<QString> senders;
    for (const QByteArray &datagram : datagrams) {
        const QString sender = QString::fromLatin1(kSenders[choices & 3]);
        choices = (choices >> 2) | (choices << 13);
        senders.insert(sender);
        wrapper.takeDatagram(datagram, QHostAddress(sender), 9879);
        // A waiting answer is decided (the settle time is 0).
        QCoreApplication::processEvents();
    }

    if (search) {
        const QString linked = wrapper.stationIp();
        FUZZ_CHECK(linked.isEmpty() || linked == QLatin1String("10.88.0.2") || linked == QLatin1String("127.0.0.1"));
        FUZZ_CHECK(scanned.isEmpty());
        FUZZ_CHECK(told <= 2);
    } else {
        QSet<QString> offered;
        for (const QString &entry : qAsConst(scanned)) {
            QMap<QString, QString> fields;
            parseKeyValuePairs(entry, fields);
            FUZZ_CHECK(fields.size() == 4);
            FUZZ_CHECK(fields.value(QStringLiteral("type")) == QLatin1String("DYNAMIC_NET"));
            const QString ip = fields.value(QStringLiteral("ip"));
            FUZZ_CHECK(senders.contains(ip));
            FUZZ_CHECK(!offered.contains(ip));
            offered.insert(ip);
            const QString mac = fields.value(QStringLiteral("mac"));
            FUZZ_CHECK(!mac.isEmpty() && mac != QLatin1String("00:00:00:00:00:00"));
        }
        FUZZ_CHECK(told == 0);
    }
    wrapper.disconnectDevice();
    return 0;
}
