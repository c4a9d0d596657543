#include "station/reportframer.h"

#include <QDebug>

namespace {
const char kFrameStart[] = "action:";
const int kFrameStartLength = sizeof(kFrameStart) - 1;
const char kFrameEnd = '#';
} // namespace

ReportFramer::ReportFramer(int maxPending) : mMaxPending(qMax(maxPending, kFrameStartLength)) {}

void ReportFramer::append(const QByteArray &chunk)
{
    mBuffer.append(chunk);
}

bool ReportFramer::takeFrame(QByteArray *frame)
{
    // Searches resume where the last one gave up, so a frame that trickles in byte by byte and
    // a chunk that holds thousands of frames both cost time in proportion to their length.
    if (mStart < 0) {
        const int start = mBuffer.indexOf(kFrameStart, qMax(mPos, mSearchFrom));
        if (start < 0) {
            // Keep the tail that may be the beginning of a marker split across chunks.
            mSearchFrom = qMax(mPos, mBuffer.size() - (kFrameStartLength - 1));
            compact();
            return false;
        }
        mStart = start;
        mSearchFrom = start + kFrameStartLength;
    }
    const int end = mBuffer.indexOf(kFrameEnd, mSearchFrom);
    if (end < 0) {
        mSearchFrom = mBuffer.size();
        compact();
        return false;
    }
    *frame = mBuffer.mid(mStart, end - mStart);
    mPos = end + 1;
    mStart = -1;
    mSearchFrom = mPos;
    return true;
}

int ReportFramer::clear()
{
    const int dropped = pendingSize();
    mBuffer.clear();
    mPos = 0;
    mStart = -1;
    mSearchFrom = 0;
    return dropped;
}

void ReportFramer::compact()
{
    // Bytes before a pending frame's "action:" are noise that cutting the frame drops anyway;
    // dropped now, they do not count against the bound, so a long run of noise cannot push out
    // the report that follows it.
    const int consumed = mStart >= 0 ? mStart : mPos;
    if (consumed > 0) {
        mBuffer.remove(0, consumed);
        mSearchFrom -= consumed;
        if (mStart >= 0)
            mStart -= consumed;
        mPos = 0;
    }
    if (mBuffer.size() <= mMaxPending)
        return;
    const int keep = kFrameStartLength - 1;
    qWarning().noquote()
        << QStringLiteral("drop %1 bytes from the station without a whole frame").arg(mBuffer.size() - keep);
    mBuffer.remove(0, mBuffer.size() - keep);
    mStart = -1;
    mSearchFrom = 0;
}
