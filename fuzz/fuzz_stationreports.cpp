// The station's report path: the framer that cuts frames out of the byte stream, then the
// processor that reads each frame, armed for one of the question types or not at all.
// Input: byte 0 chooses the chunking, byte 1 the framer's small bound and the armed question,
// the rest is the stream.

#include "fuzzkit.h"

#include "station/processor.h"
#include "station/reportframer.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 2)
        return 0;
    const std::uint8_t seed = data[0];
    const std::uint8_t mode = data[1];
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
