#include "platform/httprequestbody.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

HttpRequestBody::HttpRequestBody(qint64 spillBytes) : mSpillBytes(spillBytes) {}

HttpRequestBody::~HttpRequestBody() = default;

bool HttpRequestBody::append(const char *data, qint64 length)
{
    if (length <= 0)
        return true;
    if (!mFile && mSize + length > mSpillBytes) {
        auto file =
            std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/answer_http_XXXXXX"));
        if (!file->open() || file->write(mMemory) != mMemory.size())
            return false;
        mFile = std::move(file);
        mMemory.clear();
        mMemory.squeeze();
    }
    if (mFile) {
        if (mFile->write(data, length) != length)
            return false;
    } else {
        mMemory.append(data, int(length));
    }
    mSize += length;
    return true;
}

bool HttpRequestBody::finish()
{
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
