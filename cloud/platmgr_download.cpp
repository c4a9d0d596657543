// Download queue: platform files (badge and pet pictures, the pet archive, exam material) fetched
// one after another. Each file is written to its path + "_tmp" and moved to its path only when
// complete, so a half-loaded file never stands under its name.
#include "cloud/platmgr.h"

#include "foundation/replystalltimeout.h"

#include "foundation/redirectrule.h"
#include "foundation/datadir.h"
#include "foundation/networkrequest.h"
#include "foundation/studentdata.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

namespace {
const char kTmpSuffix[] = "_tmp";
const char kBadgeImageEndTag[] = "badge_image_end";
const char kPetZipTag[] = "pet_zip";
} // namespace

// What the handlers of one download's reply need besides the reply: the temporary file it writes,
// its tag, whether it replaces an existing file, the redirects followed so far (by the manager or
// here) and whether a write has failed. Shared by the reply's handlers and freed with them.
struct PlatMgr::DownloadContext
{
    QString tmpPath;
    QString tag;
    bool forceUpdate = false;
    int redirects = 0;
    bool writeFailed = false;
};

void PlatMgr::download_file(const QString &url, const QString &path, const QString &tag)
{
    qInfo().noquote() << QStringLiteral("download_file: ") + path;
    mDownloadQueue.append(DownloadTask(url, path, tag, false));
    if (!mDownloading)
        startNextDownload();
}

void PlatMgr::startNextDownload()
{
    while (!mDownloadQueue.isEmpty()) {
        const DownloadTask task = mDownloadQueue.takeFirst();
        // A forced update fetches the file again; the old one stays until the new one is complete.
        if (!QFile::exists(task.path) || task.forceUpdate) {
            startDownload(task);
            return;
        }
        Q_EMIT file_download_finished(task.path, 0);
        if (task.tag == QLatin1String(kBadgeImageEndTag))
            Q_EMIT badge_image_download_result(true);
        Q_EMIT file_download_state(mDownloadQueue.size());
    }
}

void PlatMgr::startDownload(const DownloadTask &task)
{
    mDownloading = true;
    QNetworkReply *reply = sendDownload(QUrl(task.url), RedirectRule::kMaxRedirects);
    QDir().mkpath(QFileInfo(task.path).path());
    const QString tmpPath = task.path + QLatin1String(kTmpSuffix);
    QFile::remove(tmpPath);
    watchDownload(reply,
                  std::make_shared<DownloadContext>(DownloadContext{tmpPath, task.tag, task.forceUpdate}));
}

QNetworkReply *PlatMgr::sendDownload(const QUrl &url, int redirectsLeft)
{
    NetworkRequest request(url);
    // Redirects the manager follows on its own count against the same bound as those followed
    // here by hand.
    request.setMaximumRedirectsAllowed(redirectsLeft);
    return mManager->get(request);
}

void PlatMgr::watchDownload(QNetworkReply *reply, const std::shared_ptr<DownloadContext> &context)
{
    // However long the whole file takes, a transfer that goes quiet is given up.
    new ReplyStallTimeout(reply, mDownloadStallTimeout);
    connect(reply, &QNetworkReply::redirected, reply, [context] { ++context->redirects; });
    connect(reply, &QNetworkReply::readyRead, this,
            [this, reply, context] { OnReadyDownloadFile(reply, *context); });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, context] { OnFinishDownloadFile(reply, *context); });
    connect(reply, &QNetworkReply::errorOccurred, this,
            [context](QNetworkReply::NetworkError code) { OnErrorDownloadFile(*context, code); });
}

void PlatMgr::OnReadyDownloadFile(QNetworkReply *reply, DownloadContext &context)
{
    const QString path = context.tmpPath;
    const QByteArray data = reply->readAll();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(data) != data.size()) {
        qCritical().noquote() << QStringLiteral("open file failed: ") + path;
        // Bytes are missing from the file now: it must not be taken for the complete download.
        context.writeFailed = true;
        return;
    }
    if (context.tag == QLatin1String(kPetZipTag)) {
        Q_EMIT pet_zip_dlnd_progress(file.size(),
                                     reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    }
}

void PlatMgr::OnErrorDownloadFile(const DownloadContext &context, QNetworkReply::NetworkError code)
{
    qCritical().noquote().nospace() << "download file error: " << context.tmpPath << " code: " << int(code);
}

void PlatMgr::OnFinishDownloadFile(QNetworkReply *reply, const DownloadContext &context)
{
    mDownloading = false;
    const QString tmpPath = context.tmpPath;
    const QString tag = context.tag;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirect = status == 301 || status == 302;

    if (redirect && reply->error() == QNetworkReply::NoError) {
        // A redirect the manager left alone: followed here only where the manager's own rule
        // would follow it, within the same bound.
        const int followed = context.redirects;
        QString why;
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const QUrl target = RedirectRule::next(reply->url(), location, followed, &why);
        if (target.isValid()) {
            mDownloading = true;
            QNetworkReply *next = sendDownload(target, RedirectRule::kMaxRedirects - followed - 1);
            QFile::remove(tmpPath);
            watchDownload(next, std::make_shared<DownloadContext>(
                                    DownloadContext{tmpPath, tag, context.forceUpdate, followed + 1}));
            return;
        }
        qWarning().noquote() << QStringLiteral("redirect not followed (") + why + QStringLiteral("): ") +
                                    reply->url().toString();
    }

    const QString target = tmpPath.left(tmpPath.size() - int(qstrlen(kTmpSuffix)));
    int code = 0;
    if (reply->error() != QNetworkReply::NoError || redirect) {
        qCritical().noquote().nospace() << "download " << target << " failed, code: " << int(reply->error());
        code = 1;
    } else if (context.writeFailed) {
        qCritical().noquote().nospace() << "download " << target << " failed, the file could not be written";
        code = 1;
    } else {
        if (context.forceUpdate && QFile::exists(target)) {
            const bool removed = QFile::remove(target);
            qInfo().noquote().nospace() << "forceUpdate " << target << " remove ret: " << removed;
        }
        // A reply without a body never wrote the temporary file.
        if (!QFile::exists(tmpPath)) {
            QFile empty(tmpPath);
            empty.open(QIODevice::WriteOnly);
        }
        if (!QFile::rename(tmpPath, target)) {
            qCritical().noquote() << QStringLiteral("rename ") + tmpPath + QStringLiteral(" to ") + target +
                                         QStringLiteral(" failed");
            code = 1;
        }
    }

    Q_EMIT file_download_finished(target, code);
    Q_EMIT file_download_finished(target, code, tag);
    if (tag == QLatin1String(kBadgeImageEndTag))
        Q_EMIT badge_image_download_result(true);
    else if (tag == QLatin1String(kPetZipTag))
        extractZip(target, DataDir::instance()->path + QStringLiteral("/pet/pet_image/"));
    Q_EMIT file_download_state(mDownloadQueue.size());
    startNextDownload();
}
