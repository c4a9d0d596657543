// The cloud client's reader of HTTP/1.1 answers, fed as a connection delivers bytes: whole, or in
// chunks of any size. Whatever the chunks, the reader reaches the same end (complete, failed or
// waiting), the same status and the same body; a complete answer's body is what its framing
// announced; a status it takes is one a server can send.
// Input: byte 0 holds the chunk seed and whether the request was a HEAD; the rest is the answer.

#include "fuzzkit.h"

#include "foundation/httpresponseparser.h"

namespace {

struct Outcome
{
    bool complete = false;
    bool failed = false;
    bool headersDone = false;
    bool closedWhole = false;
    int status = 0;
    QByteArray body;
};

Outcome read(const QByteArray &answer, bool head, std::uint8_t seed)
{
    HttpResponseParser parser(head);
    Outcome out;
    for (const QByteArray &chunk : fuzzkit::chunks(answer, seed)) {
        if (!parser.feed(chunk, &out.body))
            break;
    }
    out.complete = parser.isComplete();
    out.failed = parser.hasFailed();
    out.headersDone = parser.headersDone();
    out.status = parser.status();
    FUZZ_CHECK(!(out.complete && out.failed));
    if (out.failed)
        FUZZ_CHECK(!parser.errorString().isEmpty());
    if (out.headersDone) {
        FUZZ_CHECK(out.status >= 100 && out.status <= 599);
        if (parser.framing() == HttpResponseParser::Framing::None)
            FUZZ_CHECK(out.body.isEmpty());
        if (parser.framing() == HttpResponseParser::Framing::Length) {
            FUZZ_CHECK(parser.contentLength() >= 0);
            FUZZ_CHECK(out.body.size() <= parser.contentLength());
            if (out.complete)
                FUZZ_CHECK(out.body.size() == parser.contentLength());
        }
    }
    if (!out.failed)
        out.closedWhole = parser.close();
    // Closing never turns a complete answer into a cut one.
    if (out.complete)
        FUZZ_CHECK(out.closedWhole);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 1)
        return 0;
    const bool head = (data[0] & 0x80) != 0;
    const std::uint8_t seed = data[0] & 0x7F;
    const QByteArray answer(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const Outcome whole = read(answer, head, 0);
    const Outcome chunked = read(answer, head, seed);
    FUZZ_CHECK(whole.complete == chunked.complete);
    FUZZ_CHECK(whole.failed == chunked.failed);
    FUZZ_CHECK(whole.closedWhole == chunked.closedWhole);
    FUZZ_CHECK(whole.status == chunked.status);
    FUZZ_CHECK(whole.body == chunked.body);
    return 0;
}
