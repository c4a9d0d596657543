// The media player's reader of its standard input: lines of words, fed as a pipe delivers them.
// However the bytes are cut, the same words come out in the same order; every word comes from a
// line that reads as that word on its own; the input's end is told once.
// Input: byte 0 is the chunk seed, the rest is what arrives on the player's standard input.

#include "fuzzkit.h"

#include "moxiren/commandreader.h"

#include <QVector>

namespace {

struct Heard
{
    QVector<int> words;
    int closes = 0;
};

Heard hear(const QByteArray &input, std::uint8_t seed)
{
    CommandReader reader;
    Heard heard;
    QObject::connect(&reader, &CommandReader::wordReceived,
                     [&heard](PlayerWord word) { heard.words.append(int(word)); });
    QObject::connect(&reader, &CommandReader::inputClosed, [&heard] { ++heard.closes; });
    for (const QByteArray &chunk : fuzzkit::chunks(input, seed))
        reader.feed(chunk);
    reader.finish();
    return heard;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const Heard whole = hear(input, 0);
    const Heard chunked = hear(input, data[0]);
    FUZZ_CHECK(whole.words == chunked.words);
    FUZZ_CHECK(whole.closes == 1 && chunked.closes == 1);
    // No more words than lines.
    FUZZ_CHECK(whole.words.size() <= input.count('\n') + 1);
    // A line of its own reads as the word it is.
    for (const QByteArray &line : input.split('\n')) {
        PlayerWord word;
        if (CommandReader::parse(line, &word) && line.size() < CommandReader::kMaxLine)
            FUZZ_CHECK(whole.words.contains(int(word)));
    }
    return 0;
}
