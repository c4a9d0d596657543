#pragma once

#include <QByteArray>

// Cuts the station's report frames out of the received byte stream. A frame runs from
// "action:" up to, not including, the next "#"; bytes before "action:" are dropped with the
// frame. What has not formed a whole frame yet is kept for the next chunk, but never more than
// maxPending bytes (noise before a pending frame's "action:" is dropped first and does not
// count): a peer that sends no "#" (or no "action:") loses that data, and the frames that follow
// still get through.
class ReportFramer
{
public:
    static constexpr int kDefaultMaxPending = 64 * 1024;

    explicit ReportFramer(int maxPending = kDefaultMaxPending);

    void append(const QByteArray &chunk);
    // Takes the next whole frame; false when none is complete.
    bool takeFrame(QByteArray *frame);
    // Bytes kept for a frame that is not complete yet.
    int pendingSize() const { return mBuffer.size() - mPos; }
    // Forgets the unfinished frame; returns how many bytes went.
    int clear();

private:
    void compact();

    QByteArray mBuffer;
    int mPos = 0;        // bytes before this were consumed
    int mStart = -1;     // where the pending frame's "action:" starts, -1 when not seen yet
    int mSearchFrom = 0; // nothing before this can hold the marker that is looked for next
    int mMaxPending;
};
