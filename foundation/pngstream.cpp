#include "foundation/pngstream.h"


#include <algorithm>

namespace {

quint32 bigEndian32(const char *bytes)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

// What deflate can give for each byte it is given, at most.
constexpr qint64 kMostInflateRatio = 1032;

} // namespace

PngStream::PngStream(QIODevice *source) : mSource(source) {}

void PngStream::keep(qint64 from, qint64 length)
{
    if (length <= 0)
        return;
    if (!mPieces.isEmpty() && mPieces.last().from + mPieces.last().length == from) {
        mPieces.last().length += length;
    } else {
        Piece piece;
        piece.at = mSize;
        piece.from = from;
        piece.length = length;
        mPieces.append(piece);
    }
    mSize += length;
}

bool PngStream::scan()
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (!mSource->seek(0) || mSource->read(8) != QByteArray(kSignature, 8))
        return false;
    const qint64 end = mSource->size();
    keep(0, 8);
    qint64 at = 8;
    bool profile = false;
    for (int chunk = 0;; ++chunk) {
        if (chunk >= kMaxChunks) {
            mTooMany = true;
            return false;
        }
        if (!mSource->seek(at))
            break;
        const QByteArray head = mSource->read(8);
        if (head.size() < 8)
            break;
        const qint64 length = bigEndian32(head.constData());
        const qint64 whole = 12 + length;
        const QByteArray type = head.mid(4, 4);
        if (at + whole > end) {
            // Cut short. Picture data is streamed: the decoder meets the cut itself. Any other
            // chunk it reads whole into a buffer of the length claimed, which the file does not
            // hold (four bytes can claim 2 GB): that chunk and what follows are left out, and
            // the decoder meets the file's end instead.
            if (type != "IDAT") {
                ++mDroppedChunks;
                mDroppedBytes += end - at;
                at = end;
            }
            break;
        }
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        const bool laterProfile = type == "iCCP" && profile;
        if (text || laterProfile) {
            ++mDroppedChunks;
            mDroppedBytes += whole;
        } else {
            keep(at, whole);
            if (type == "iCCP") {
                profile = true;
                mInflatedBytes =
                    DecodeCost::sum(mInflatedBytes, std::min(DecodeCost::product(length, kMostInflateRatio),
                                                             kMaxProfileBytes));
            } else if (type == "eXIf" || type == "sPLT" || type == "pCAL" || type == "sCAL") {
                // Read whole into one buffer, which the decoder keeps and grows to the largest.
                mLargestWhole = std::max(mLargestWhole, length + 1);
            }
        }
        at += whole;
        if (type == "IEND")
            break;
    }
    // Whatever follows (a cut chunk, bytes after the end) is the decoder's to meet.
    keep(at, end - at);
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PngStream::readData(char *data, qint64 maxSize)
{
    const qint64 position = pos();
    if (position >= mSize)
        return -1;
    // The piece holding the position: the last one that starts at or before it.
    const auto next = std::upper_bound(mPieces.cbegin(), mPieces.cend(), position,
                                       [](qint64 value, const Piece &piece) { return value < piece.at; });
    const Piece &piece = *(next - 1);
    const qint64 offset = position - piece.at;
    const qint64 wanted = std::min(maxSize, piece.length - offset);
    if (!mSource->seek(piece.from + offset))
        return -1;
    return mSource->read(data, wanted);
}
