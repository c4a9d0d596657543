#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Reads one HTTP/1.1 answer off a connection, byte by byte as it comes: the status line, the
// header fields and the body, decoded from its framing (a Content-Length, chunks, or the end of
// the connection). It knows exactly when the answer is complete, so an answer whose connection
// ends early (before the announced length, or before the closing chunk of a chunked body) is
// told from a whole one. Interim 1xx answers are skipped. The status line and header fields are
// bounded; past the bounds, or on anything malformed, the answer fails.
class HttpResponseParser
{
public:
    enum class Framing {
        None,       // no body: a HEAD request, 204, 304
        Length,     // Content-Length bytes
        Chunked,    // chunked transfer coding
        UntilClose, // the body runs until the connection ends
    };

    // The longest status line, header line or chunk-size line, and all header lines together.
    static constexpr int kMaxLineBytes = 16 * 1024;
    static constexpr int kMaxHeaderBytes = 256 * 1024;

    // headRequest: the answer to a HEAD request carries no body whatever its fields say.
    explicit HttpResponseParser(bool headRequest = false) : mHeadRequest(headRequest) {}

    // Takes bytes read off the connection; the body bytes among them are appended to *body.
    // False once the answer is malformed (errorString() says why). Bytes after a complete
    // answer are ignored.
    bool feed(const QByteArray &data, QByteArray *body);
    // The connection has ended. True when that leaves a complete answer (it was complete
    // already, or its body runs until the end of the connection); false when it was cut off.
    bool close();

    bool headersDone() const { return mHeadersDone; }
    bool isComplete() const { return mStage == Stage::Done; }
    bool hasFailed() const { return mStage == Stage::Failed; }
    int status() const { return mStatus; }
    QByteArray reasonPhrase() const { return mReason; }
    // The header fields of the final answer in their order, names as sent.
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return mHeaders; }
    Framing framing() const { return mFraming; }
    // The announced body length; -1 without one.
    qint64 contentLength() const { return mContentLength; }
    QString errorString() const { return mError; }

private:
    enum class Stage {
        StatusLine,
        Headers,
        Body,
        ChunkSize,
        ChunkData,
        ChunkDataEnd,
        Trailers,
        Done,
        Failed
    };

    bool takeLine(const QByteArray &data, int *pos, QByteArray *line);
    void handleLine(const QByteArray &line);
    void handleStatusLine(const QByteArray &line);
    void handleHeaderLine(const QByteArray &line);
    void endHeaders();
    void handleChunkSize(const QByteArray &line);
    void fail(const QString &why);

    bool mHeadRequest;
    Stage mStage = Stage::StatusLine;
    QByteArray mLine;
    int mHeaderBytes = 0;
    bool mHeadersDone = false;
    int mStatus = 0;
    QByteArray mReason;
    QList<QPair<QByteArray, QByteArray>> mHeaders;
    Framing mFraming = Framing::None;
    qint64 mContentLength = -1;
    // Body bytes still to come: of the whole body (Length) or of the current chunk.
    qint64 mRemaining = 0;
    QString mError;
};
