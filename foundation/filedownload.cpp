#include "foundation/filedownload.h"

#include "foundation/qreplytimeout.h"
#include "foundation/redirectrule.h"
#include "foundation/replystalltimeout.h"

#include <QDebug>
#include <QFileInfo>
#include <QNetworkAccessManager>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Status 0: no HTTP answer, as from a file: URL.
bool isBody(int status)
{
    return status == 0 || (status >= 200 && status < 300);
}

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

FileDownload::FileDownload(QNetworkAccessManager *manager, const QNetworkRequest &request,
                           const QString &targetPath, QObject *parent)
    : QObject(parent), mManager(manager), mRequest(request), mTargetPath(targetPath),
      mTemporaryPath(targetPath + QStringLiteral(".part")), mUrl(request.url())
{
}

FileDownload::~FileDownload()
{
    if (!mRunning)
        return;
    if (mReply) {
        mReply->disconnect(this);
        mReply->abort();
        mReply->deleteLater();
    }
    mFile.close();
    if (!mKeepPartial)
        QFile::remove(mTemporaryPath);
}

void FileDownload::start()
{
    mRunning = true;
    mFile.setFileName(mTemporaryPath);
    const QFileInfo earlier(mTemporaryPath);
    mResumedFrom = mResume && earlier.isFile() ? earlier.size() : 0;
    // Unbuffered: a full disk shows at the write that meets it, not at some later flush.
    const QIODevice::OpenMode keep = mResumedFrom > 0 ? QIODevice::Append : QIODevice::Truncate;
    if (!mFile.open(QIODevice::WriteOnly | keep | QIODevice::Unbuffered)) {
        qWarning().noquote() << QStringLiteral("open file failed: ") + mTemporaryPath;
        fail(FileError, mFile.errorString());
        QMetaObject::invokeMethod(this, &FileDownload::finish, Qt::QueuedConnection);
        return;
    }
    if (mResumedFrom > 0)
        mRequest.setRawHeader("Range", "bytes=" + QByteArray::number(mResumedFrom) + '-');
    send(mRequest.url());
}

void FileDownload::send(const QUrl &url)
{
    QNetworkRequest request(mRequest);
    request.setUrl(url);
    // Redirects the manager follows on its own count against the same bound as those followed
    // here by hand.
    request.setMaximumRedirectsAllowed(RedirectRule::kMaxRedirects - mRedirects);
    mUrl = url;
    mReply = mManager->get(request);
    mStallGuard = mStallTimeout.count() > 0 ? new ReplyStallTimeout(mReply, mStallTimeout) : nullptr;
    mTimeoutGuard = mTimeout.count() > 0 ? new QReplyTimeout(mReply, mTimeout) : nullptr;
    connect(mReply, &QNetworkReply::redirected, this, [this](const QUrl &to) {
        ++mRedirects;
        Q_EMIT redirected(to);
    });
    connect(mReply, &QNetworkReply::readyRead, this, &FileDownload::onReadyRead);
    connect(mReply, &QNetworkReply::finished, this, &FileDownload::onFinished);
}

bool FileDownload::writeBody(QNetworkReply *reply)
{
    // An aborted reply is closed and has nothing more to give.
    const QByteArray data = reply->isOpen() ? reply->readAll() : QByteArray();
    if (data.isEmpty() || !isBody(statusOf(reply)))
        return true;
    if (!continuesFile(reply)) {
        fail(ResumeRefused, QStringLiteral("asked for the rest from byte %1, answered with status %2")
                                .arg(mResumedFrom)
                                .arg(statusOf(reply)));
        return false;
    }
    if (mFile.write(data) != data.size()) {
        qWarning().noquote() << QStringLiteral("write file failed: ") + mTemporaryPath;
        fail(FileError, mFile.errorString());
        return false;
    }
    mReceived += data.size();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    Q_EMIT progress(mReceived, length.isValid() ? length.toLongLong() : -1);
    return true;
}

bool FileDownload::continuesFile(const QNetworkReply *reply) const
{
    if (mResumedFrom == 0)
        return true;
    // A server that ignores "Range" sends the whole file with 200: appended, it would make a file
    // neither answer ever held.
    if (statusOf(reply) != 206)
        return false;
    // "bytes 40-99/100". Servers send it with every 206; where one leaves it out, the status alone
    // tells that the rest follows.
    const QByteArray range = reply->rawHeader("Content-Range").trimmed();
    if (range.isEmpty())
        return true;
    if (!range.startsWith("bytes "))
        return false;
    const int dash = range.indexOf('-');
    bool ok = false;
    const qint64 first = range.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return dash > 6 && ok && first == mResumedFrom;
}

void FileDownload::onReadyRead()
{
    // Bytes are missing from the file now: the rest of the transfer is of no use.
    if (!writeBody(mReply))
        mReply->abort();
}

void FileDownload::onFinished()
{
    QNetworkReply *reply = mReply;
    mReply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    mUrl = reply->url();
    mNetworkError = reply->error();
    mHttpStatus = statusOf(reply);
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);

    if (mFailure != NoFailure || !writeBody(reply)) {
        // The file could not be written: whatever the network did, the download has failed.
    } else if (mStallGuard && mStallGuard->isStalled()) {
        fail(Stalled, reply->errorString());
    } else if (mTimeoutGuard && mTimeoutGuard->isTimeout()) {
        fail(TimedOut, reply->errorString());
    } else if (isBody(mHttpStatus) && announced.isValid() && mReceived < announced.toLongLong()) {
        // A connection closed mid-body at times ends the reply without an error; with one or
        // without, what arrived is only a part of the file.
        fail(Incomplete, QStringLiteral("%1 of %2 bytes").arg(mReceived).arg(announced.toLongLong()));
    } else if (mNetworkError == QNetworkReply::TooManyRedirectsError ||
               mNetworkError == QNetworkReply::InsecureRedirectError) {
        fail(RedirectRefused, reply->errorString());
    } else if (mNetworkError != QNetworkReply::NoError) {
        fail(NetworkError, reply->errorString());
    } else if (isRedirect(mHttpStatus)) {
        // A redirect the manager left alone: followed here only where the manager's own rule would
        // follow it, within the same bound.
        QString why;
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const QUrl next = RedirectRule::next(reply->url(), location, mRedirects, &why);
        if (next.isValid()) {
            ++mRedirects;
            Q_EMIT redirected(next);
            send(next);
            return;
        }
        fail(RedirectRefused, why);
    } else if (!isBody(mHttpStatus)) {
        fail(NetworkError, QStringLiteral("HTTP status %1").arg(mHttpStatus));
    } else if (!continuesFile(reply)) {
        // An empty answer to a resumed request: nothing says that what is on disk is the whole.
        fail(ResumeRefused, QStringLiteral("asked for the rest from byte %1, answered with status %2")
                                .arg(mResumedFrom)
                                .arg(mHttpStatus));
    } else if (mResumedFrom + mReceived < mMinimumSize) {
        fail(Incomplete, QStringLiteral("%1 of %2 bytes").arg(mResumedFrom + mReceived).arg(mMinimumSize));
    } else {
        commit();
    }
    finish();
}

void FileDownload::fail(Failure failure, const QString &why)
{
    mFailure = failure;
    mErrorString = why;
}

void FileDownload::commit()
{
    mFile.close();
    // rename(2) puts the new file in the place of an older one in one step; QFile::rename refuses
    // an existing target, and removing it first would leave a moment with neither file.
    if (std::rename(QFile::encodeName(mTemporaryPath).constData(),
                    QFile::encodeName(mTargetPath).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        qWarning().noquote() << QStringLiteral("rename ") + mTemporaryPath + QStringLiteral(" to ") +
                                    mTargetPath + QStringLiteral(" failed");
        fail(FileError, why);
    }
}

void FileDownload::finish()
{
    mRunning = false;
    mFile.close();
    if (mFailure != NoFailure && !mKeepPartial)
        QFile::remove(mTemporaryPath);
    Q_EMIT finished(mFailure == NoFailure);
}
