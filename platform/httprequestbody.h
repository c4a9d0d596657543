#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class HttpSpool;
class QIODevice;
class QTemporaryFile;

// The body of one request as it arrives. Small bodies stay in memory; once a body grows past
// the spill size it moves to a temporary file, so that a phone's video upload of hundreds of
// megabytes does not sit in memory while it is stored. Written on the connection's thread, then
// handed whole to a handler thread that only reads it.
class HttpRequestBody
{
public:
    // With a spool, the bytes that go to the temporary file are taken from its budget and kept
    // above the temporary disk's floor; without one (tests of the body alone) they are not.
    explicit HttpRequestBody(qint64 spillBytes = kDefaultSpillBytes,
                             std::shared_ptr<HttpSpool> spool = nullptr);
    ~HttpRequestBody();
    HttpRequestBody(const HttpRequestBody &) = delete;
    HttpRequestBody &operator=(const HttpRequestBody &) = delete;

    static constexpr qint64 kDefaultSpillBytes = 64 * 1024;

    // The length the request declares, once its head is in: a body that will go to a file is
    // measured against the temporary disk's floor, so that what would not fit is refused before
    // its first byte. False, with error(), when it would not fit.
    bool expect(qint64 declaredBytes);
    // False, with error(), when the temporary file cannot be created or written, or the spool has
    // no room for what comes (checked again every 64 KiB).
    bool append(const char *data, qint64 length);
    QString error() const { return mError; }
    // Call once the last byte is in: the file's buffers go to the disk so that another thread
    // can read them.
    bool finish();

    qint64 size() const { return mSize; }
    bool isSpilled() const { return mFile != nullptr; }
    // The whole body in memory (read back from the file when it was spilled): only for bodies
    // known to be small.
    QByteArray readAll() const;
    // At most the first `bytes` of the body.
    QByteArray head(qint64 bytes) const;
    // A device positioned at the body's first byte, open for reading; null when the spilled file
    // cannot be opened again.
    std::unique_ptr<QIODevice> open() const;

private:
    const qint64 mSpillBytes;
    qint64 mSize = 0;
    QByteArray mMemory;
    std::unique_ptr<QTemporaryFile> mFile;
    std::shared_ptr<HttpSpool> mSpool;
    // Taken from the spool so far.
    qint64 mTaken = 0;
    QString mError;
};
