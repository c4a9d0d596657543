#pragma once

#include "foundation/decodecost.h"

#include <QIODevice>
#include <QVector>

// A PNG as its decoders are given it: the chunks that only carry text (tEXt, zTXt, iTXt) and
// every colour profile after the first are left out. A decoder inflates each compressed text
// chunk whole and keeps it, though the picture never shows it: a 1 MB file of a hundred such
// chunks took gigabytes before a pixel was decoded. What the file costs is read here from its
// chunk list alone, before any decoder sees a byte of it.
class PngStream : public QIODevice
{
public:
    // Most chunks followed; a file of more is refused as too costly.
    static constexpr int kMaxChunks = 1'000'000;
    // Largest colour profile a decoder inflates (the PNG library's own bound on a chunk it keeps).
    static constexpr qint64 kMaxProfileBytes = 8'000'000;

    // `source` stays the caller's and must be open; it is read through from its start.
    explicit PngStream(QIODevice *source);

    // Follows the chunks and opens the stream; false when `source` is no PNG or holds more than
    // kMaxChunks chunks (tooMany() then says so). A chunk cut short ends the list: picture data
    // is given on as it is, for the decoder to meet the cut; any other cut chunk is left out with
    // what follows it.
    bool scan();
    bool tooMany() const { return mTooMany; }
    // Chunks left out and their bytes.
    int droppedChunks() const { return mDroppedChunks; }
    qint64 droppedBytes() const { return mDroppedBytes; }
    // What the decoder holds of the chunks given to it, beside the picture: the most that the
    // colour profiles inflate to, and the largest chunk it reads whole.
    qint64 chunkBytes() const { return DecodeCost::sum(mInflatedBytes, mLargestWhole); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return mSize; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // A run of the file's bytes given on: `length` bytes from `from` in the file, at `at` in the stream.
    struct Piece
    {
        qint64 at = 0;
        qint64 from = 0;
        qint64 length = 0;
    };
    void keep(qint64 from, qint64 length);

    QIODevice *mSource;
    QVector<Piece> mPieces;
    qint64 mSize = 0;
    int mDroppedChunks = 0;
    qint64 mDroppedBytes = 0;
    qint64 mInflatedBytes = 0;
    qint64 mLargestWhole = 0;
    bool mTooMany = false;
};
