/*
 * Collects a request body piece by piece, in memory while it is small and in a temporary file once
 * it outgrows the spill bound, drawing disk room from a shared spool budget if one is given.
 * Appends come first, then finish(), and only then the readers, which open the file by name
 * through handles of their own.
 */
#include "platform/httprequestbody.h"

#include "platform/httpspool.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace {

// A spool takes its room from the budget in steps of this size, the disk's floor checked at each.
constexpr qint64 kStepBytes = 64 * 1024;

} // namespace

HttpRequestBody::HttpRequestBody(qint64 spillBytes, std::shared_ptr<HttpSpool> spool)
    : mSpillBytes(spillBytes), mSpool(std::move(spool))
{
}

HttpRequestBody::~HttpRequestBody()
{
    // The file goes with the body: what it held is free again.
    mFile.reset();
    if (mSpool)
        mSpool->give(mTaken);
}

// Only asks whether the room is there: mTaken stays as it is, and append() takes the room as bytes
// arrive.
bool HttpRequestBody::expect(qint64 declaredBytes)
{
    return !mSpool || declaredBytes <= mSpillBytes || mSpool->admits(declaredBytes, &mError);
}

bool HttpRequestBody::append(const char *data, qint64 length)
{
    if (length <= 0)
        return true;
    const qint64 after = mSize + length;
    if (mSpool && after > mSpillBytes && after > mTaken) {
        // Rounded up to whole steps: 70000 bytes short takes 131072. The first take also covers
        // the bytes still in memory, as mTaken is 0 until then.
        const qint64 more = (after - mTaken + kStepBytes - 1) / kStepBytes * kStepBytes;
        if (!mSpool->take(more, &mError))
            return false;
        mTaken += more;
    }
    if (!mFile && after > mSpillBytes) {
        auto file =
            std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/answer_http_XXXXXX"));
        if (!file->open() || file->write(mMemory) != mMemory.size()) {
            mError = QStringLiteral("the body could not be stored");
            return false;
        }
        // Set only after the memory was copied whole, so a failed spill leaves mMemory as it was.
        mFile = std::move(file);
        mMemory.clear();
        mMemory.squeeze();
    }
    if (mFile) {
        if (mFile->write(data, length) != length) {
            mError = QStringLiteral("the body could not be stored");
            return false;
        }
    } else {
        mMemory.append(data, int(length));
    }
    mSize += length;
    return true;
}

bool HttpRequestBody::finish()
{
    // Bytes still in mFile's write buffer would be missing for a reader with its own handle.
    return !mFile || mFile->flush();
}

QByteArray HttpRequestBody::readAll() const
{
    if (!mFile)
        return mMemory;
    QFile file(mFile->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray HttpRequestBody::head(qint64 bytes) const
{
    if (!mFile)
        return mMemory.left(int(qMin<qint64>(bytes, mMemory.size())));
    QFile file(mFile->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(qMin(bytes, mSize));
}

// Each call gives a separate device with its own position, or null if the file cannot be opened.
std::unique_ptr<QIODevice> HttpRequestBody::open() const
{
    if (!mFile) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(mMemory);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    auto file = std::make_unique<QFile>(mFile->fileName());
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}
