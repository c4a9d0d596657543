// The station's report path: the framer that cuts frames out of the byte stream, then the
// processor that reads each frame, armed for one of the question types or not at all. And the
// station's replies to a network search or scan (UDP datagrams of "key=value&..." pairs) and the
// scan entries built from them and from Bluetooth names, as the scan list reads them.
// Input: byte 0 from 0xF0 on: a datagram (byte 1 chooses which of its fields go into the
// entry), the rest is the datagram. Otherwise byte 0 chooses the chunking, byte 1 the framer's
// small bound and the armed question, the rest is the stream.

#include "fuzzkit.h"

#include "station/keyvaluepairs.h"
#include "station/processor.h"
#include "station/reportframer.h"
#include "station/stationscanlist.h"

#include <QMap>

namespace {

// The frames of the whole stream at once, cut the simplest way: from "action:" to the next "#".
QList<QByteArray> referenceFrames(const QByteArray &stream)
{
    QList<QByteArray> frames;
    int pos = 0;
    for (;;) {
        const int start = stream.indexOf("action:", pos);
        if (start < 0)
            return frames;
        const int end = stream.indexOf('#', start + 7);
        if (end < 0)
            return frames;
        frames.append(stream.mid(start, end - start));
        pos = end + 1;
    }
}

// A reply read as pairs; its fields joined into a scan entry and read back; the entry, and the
// reply itself as a Bluetooth scan result, given to a scan list.
void datagram(const QByteArray &bytes, std::uint8_t which)
{
    const QString text = QString::fromUtf8(bytes);
    QMap<QString, QString> reply;
    parseKeyValuePairs(text, reply);
    // The pairs visited in place are the pairs of the map.
    QMap<QString, QString> visited;
    forEachKeyValuePair(QStringRef(&text), [&visited](const QStringRef &key, const QStringRef &value) {
        visited.insert(key.toString(), value.toString());
    });
    FUZZ_CHECK(visited == reply);

    static const char *const fields[] = {"name", "ip", "mac", "addr", "type"};
    QList<QPair<QString, QString>> pairs{{QStringLiteral("type"), (which & 0x80)
                                                                      ? QStringLiteral("bluetooth")
                                                                      : QStringLiteral("DYNAMIC_NET")}};
    for (int i = 0; i < 4; ++i)
        if (which & (1 << i))
            pairs.append({QString::fromLatin1(fields[i]), reply.value(QString::fromLatin1(fields[i]))});
    const QString entry = joinKeyValuePairs(pairs);
    bool joinable = true;
    for (const auto &pair : qAsConst(pairs))
        joinable =
            joinable && !pair.second.contains(QLatin1Char('&')) && !pair.second.contains(QLatin1Char('='));
    FUZZ_CHECK(entry.isEmpty() == !joinable);
    if (!entry.isEmpty()) {
        // The entry reads back as exactly the fields it was built from: no value adds or
        // replaces a pair.
        QMap<QString, QString> back;
        parseKeyValuePairs(entry, back);
        QMap<QString, QString> built;
        for (const auto &pair : qAsConst(pairs))
            built.insert(pair.first, pair.second);
        FUZZ_CHECK(back == built);
    }

    StationScanList list;
    for (const QString &result : {entry, text, entry}) {
        const int before = list.size();
        const QString row = list.add(result);
        FUZZ_CHECK(list.size() == before + (row.isEmpty() ? 0 : 1));
        if (!row.isEmpty())
            FUZZ_CHECK(row.startsWith(list.name(list.size() - 1)));
    }
    for (int row = 0; row < list.size(); ++row)
        list.address(row);
    list.clear();
    FUZZ_CHECK(list.size() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 2)
        return 0;
    const std::uint8_t seed = data[0];
    const std::uint8_t mode = data[1];
    if (seed >= 0xF0) {
        datagram(QByteArray(reinterpret_cast<const char *>(data + 2), int(size - 2)), mode);
        return 0;
    }
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), int(size - 2));
    const QList<QByteArray> pieces = fuzzkit::chunks(stream, seed);

    // With room for the whole stream, the frames do not depend on how the stream was cut.
    ReportFramer roomy(stream.size() + 8);
    QList<QByteArray> frames;
    QByteArray frame;
    for (const QByteArray &piece : pieces) {
        roomy.append(piece);
        while (roomy.takeFrame(&frame))
            frames.append(frame);
    }
    FUZZ_CHECK(frames == referenceFrames(stream));

    // With a small bound the framer never keeps more than it, and what it gives is a frame.
    const int bound = 8 + (mode & 0x3f);
    ReportFramer tight(bound);
    for (const QByteArray &piece : pieces) {
        tight.append(piece);
        while (tight.takeFrame(&frame)) {
            FUZZ_CHECK(frame.startsWith("action:"));
            FUZZ_CHECK(!frame.contains('#'));
        }
        FUZZ_CHECK(tight.pendingSize() <= bound);
    }

    Processor processor;
    const int type = (mode >> 5) % 5 - 1; // -1: nothing armed
    if (type >= 0)
        processor.arm(type, 1);
    for (const QByteArray &f : qAsConst(frames))
        processor.process(QString::fromUtf8(f));
    processor.stateMessage(QString::fromUtf8(stream.left(16)));
    return 0;
}
