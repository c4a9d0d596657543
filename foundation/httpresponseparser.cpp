/*
 * Decodes an HTTP/1 answer as a state machine that can be fed pieces cut at any byte: mStage,
 * mLine and mRemaining carry the position from one feed() to the next. In the line stages
 * takeLine() collects a line and handleLine() passes it on by stage; in the body stages the bytes
 * go straight to the caller's array. endHeaders() chooses the framing and with it how the end is
 * recognised. The owner must call close() when the connection ends, since a body without length or
 * chunks is completed there.
 */
#include "foundation/httpresponseparser.h"

namespace {

// Checked by hand because toLongLong() would also take a sign, so "-5" would pass as a size.
bool isHexDigits(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

bool isDecimalDigits(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

bool HttpResponseParser::feed(const QByteArray &data, QByteArray *body)
{
    int pos = 0;
    while (pos < data.size() && mStage != Stage::Done && mStage != Stage::Failed) {
        if (mStage == Stage::Body && mFraming == Framing::UntilClose) {
            body->append(data.constData() + pos, data.size() - pos);
            pos = data.size();
        } else if (mStage == Stage::Body || mStage == Stage::ChunkData) {
            // Never more than this piece holds, so the cast to int fits. With 10 bytes due and 4
            // here, 4 are copied and 6 stay due for the next feed().
            const int n = int(qMin<qint64>(mRemaining, data.size() - pos));
            body->append(data.constData() + pos, n);
            pos += n;
            mRemaining -= n;
            if (mRemaining == 0)
                mStage = mStage == Stage::Body ? Stage::Done : Stage::ChunkDataEnd;
        } else {
            QByteArray line;
            // False means either an unfinished line, kept in mLine for the next piece, or one too
            // long; the stage tells them apart at the return.
            if (!takeLine(data, &pos, &line))
                break;
            handleLine(line);
        }
    }
    return mStage != Stage::Failed;
}

bool HttpResponseParser::close()
{
    if (mStage == Stage::Body && mFraming == Framing::UntilClose)
        mStage = Stage::Done;
    // A body cut short gives false but leaves the stage as it was: hasFailed() stays false and
    // errorString() empty.
    return mStage == Stage::Done;
}

bool HttpResponseParser::takeLine(const QByteArray &data, int *pos, QByteArray *line)
{
    const int end = data.indexOf('\n', *pos);
    const int take = (end < 0 ? data.size() : end) - *pos;
    // Tested before the append, so mLine stays bounded even when no line end ever comes. A
    // carriage return counts towards the limit.
    if (mLine.size() + take > kMaxLineBytes) {
        fail(QStringLiteral("line too long"));
        return false;
    }
    mLine.append(data.constData() + *pos, take);
    if (end < 0) {
        *pos = data.size();
        return false;
    }
    *pos = end + 1;
    // Stripped once the line is whole, so a CR ending one piece and the LF opening the next still
    // pair up. A bare LF ends a line too.
    if (mLine.endsWith('\r'))
        mLine.chop(1);
    line->swap(mLine);
    mLine.clear();
    return true;
}

void HttpResponseParser::handleLine(const QByteArray &line)
{
    if (mStage == Stage::StatusLine || mStage == Stage::Headers || mStage == Stage::Trailers) {
        // The 2 is for the line end, so blank lines count as well. The sum is not reset after an
        // interim answer, which bounds a long run of those too.
        mHeaderBytes += line.size() + 2;
        if (mHeaderBytes > kMaxHeaderBytes) {
            fail(QStringLiteral("header too long"));
            return;
        }
    }
    switch (mStage) {
    case Stage::StatusLine:
        handleStatusLine(line);
        break;
    case Stage::Headers:
        handleHeaderLine(line);
        break;
    case Stage::ChunkSize:
        handleChunkSize(line);
        break;
    case Stage::ChunkDataEnd:
        if (line.isEmpty())
            mStage = Stage::ChunkSize;
        else
            fail(QStringLiteral("no line end after a chunk"));
        break;
    case Stage::Trailers:
        // Trailer fields carry nothing the program reads; the empty line ends the answer.
        if (line.isEmpty())
            mStage = Stage::Done;
        break;
    default:
        break;
    }
}

void HttpResponseParser::handleStatusLine(const QByteArray &line)
{
    // Blank lines before the status line are tolerated, as a robust client should.
    if (line.isEmpty())
        return;
    if (!line.startsWith("HTTP/1.")) {
        fail(QStringLiteral("not an HTTP/1 answer"));
        return;
    }
    const int firstSpace = line.indexOf(' ');
    const QByteArray code = firstSpace < 0 ? QByteArray() : line.mid(firstSpace + 1, 3);
    // In "HTTP/1.1 200 OK" the space is at 8, the code at 9 to 11, and position 12 must be a
    // space; the reason starts at 13. A line ending right after the code is accepted, with an
    // empty reason.
    if (code.size() != 3 || !isDecimalDigits(code) ||
        (line.size() > firstSpace + 4 && line.at(firstSpace + 4) != ' ')) {
        fail(QStringLiteral("malformed status line"));
        return;
    }
    // A status is three digits from 100 to 599: "061" or "999" is no answer a server gives.
    const int status = code.toInt();
    if (status < 100 || status > 599) {
        fail(QStringLiteral("malformed status line"));
        return;
    }
    mStatus = status;
    mReason = line.mid(firstSpace + 5);
    // Drops the fields of an interim answer read before this one.
    mHeaders.clear();
    mStage = Stage::Headers;
}

void HttpResponseParser::handleHeaderLine(const QByteArray &line)
{
    if (line.isEmpty()) {
        endHeaders();
        return;
    }
    if (line.startsWith(' ') || line.startsWith('\t')) {
        // An obsolete folded line continues the field before it.
        if (mHeaders.isEmpty()) {
            fail(QStringLiteral("malformed header"));
            return;
        }
        mHeaders.last().second += ' ' + line.trimmed();
        return;
    }
    const int colon = line.indexOf(':');
    const QByteArray name = colon < 0 ? QByteArray() : line.left(colon);
    // A blank before the colon, as in "Name : x", is refused too.
    if (name.isEmpty() || name.contains(' ') || name.contains('\t')) {
        fail(QStringLiteral("malformed header"));
        return;
    }
    mHeaders.append({name, line.mid(colon + 1).trimmed()});
}

void HttpResponseParser::endHeaders()
{
    // An interim answer (100 Continue and the like) is followed by the real one.
    if (mStatus >= 100 && mStatus < 200 && mStatus != 101) {
        mStage = Stage::StatusLine;
        return;
    }
    mHeadersDone = true;

    QByteArray transferCoding;
    QByteArray length;
    for (const auto &field : qAsConst(mHeaders)) {
        const QByteArray name = field.first.toLower();
        if (name == "transfer-encoding") {
            // The last coding decides: "gzip, chunked" is read as chunked, and the body is handed
            // on still gzipped.
            transferCoding = field.second.split(',').last().trimmed().toLower();
        } else if (name == "content-length") {
            const QByteArray value = field.second.trimmed();
            // 18 digits always fit a qint64, so the conversion below cannot overflow. A repeated
            // field is accepted if its text is the same; "5" and "05" conflict.
            if (!isDecimalDigits(value) || value.size() > 18 || (!length.isEmpty() && length != value)) {
                fail(QStringLiteral("bad Content-Length"));
                return;
            }
            length = value;
        }
    }

    // Of the statuses below 200 only 101 gets here. The announced length is still kept for
    // contentLength(), though no body is read.
    if (mHeadRequest || mStatus == 204 || mStatus == 304 || mStatus < 200) {
        mFraming = Framing::None;
        mContentLength = length.isEmpty() ? -1 : length.toLongLong();
        mStage = Stage::Done;
    } else if (!transferCoding.isEmpty()) {
        // A transfer coding overrides any length; only a chunked body has a known end.
        if (transferCoding == "chunked") {
            mFraming = Framing::Chunked;
            mStage = Stage::ChunkSize;
        } else {
            mFraming = Framing::UntilClose;
            mStage = Stage::Body;
        }
    } else if (!length.isEmpty()) {
        mFraming = Framing::Length;
        mContentLength = length.toLongLong();
        mRemaining = mContentLength;
        // An empty body is complete at once: no further byte may come to move feed() on.
        mStage = mContentLength == 0 ? Stage::Done : Stage::Body;
    } else {
        mFraming = Framing::UntilClose;
        mStage = Stage::Body;
    }
}

void HttpResponseParser::handleChunkSize(const QByteArray &line)
{
    const int extension = line.indexOf(';');
    const QByteArray size = (extension < 0 ? line : line.left(extension)).trimmed();
    // 15 hex digits are 60 bits, which fit a qint64. "1A;x=y" loses its extension and gives 26.
    if (!isHexDigits(size) || size.size() > 15) {
        fail(QStringLiteral("bad chunk size"));
        return;
    }
    mRemaining = size.toLongLong(nullptr, 16);
    mStage = mRemaining == 0 ? Stage::Trailers : Stage::ChunkData;
}

void HttpResponseParser::fail(const QString &why)
{
    // Final: feed() takes nothing more and close() returns false. Body bytes already appended stay
    // with the caller.
    mStage = Stage::Failed;
    mError = why;
}
