// Download queue: platform files (badge and pet pictures, the pet archive, exam material) fetched
// one after another. Each file is written to its path + "_tmp" and moved to its path only when
// complete, so a half-loaded file never stands under its name.
#include "cloud/downloadapi.h"

#include "cloud/badgeapi.h"
#include "cloud/petapi.h"
#include "cloud/petcatalogue.h"
#include "cloud/platformarea.h"
#include "cloud/platformconnection.h"
#include "cloud/platmgr.h"

#include "foundation/datadir.h"
#include "foundation/filedownload.h"
#include "foundation/networkrequest.h"
#include "foundation/studentdata.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace {
const char kTmpSuffix[] = "_tmp";
const char kBadgeImageEndTag[] = "badge_image_end";
} // namespace

DownloadApi::DownloadApi(PlatMgr &client) : mArea(std::make_unique<PlatformArea>(client, *this)) {}

DownloadApi::~DownloadApi()
{
    waitForUnzip();
}

bool DownloadApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

void DownloadApi::download_file(const QString &url, const QString &path, const QString &tag)
{
    qInfo().noquote() << QStringLiteral("download_file: ") + path;
    mDownloadQueue.append(DownloadTask(url, path, tag, false));
    if (!mDownloading)
        startNextDownload();
}

void DownloadApi::startNextDownload()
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
            Q_EMIT mArea->client().badges()->badge_image_download_result(true);
        Q_EMIT file_download_state(mDownloadQueue.size());
    }
}

void DownloadApi::startDownload(const DownloadTask &task)
{
    mDownloading = true;
    QDir().mkpath(QFileInfo(task.path).path());
    auto *download = new FileDownload(mArea->client().mConnection->manager(), NetworkRequest(QUrl(task.url)),
                                      task.path, this);
    download->setTemporaryPath(task.path + QLatin1String(kTmpSuffix));
    // However long the whole file takes, a transfer that goes quiet is given up.
    download->setStallTimeout(mDownloadStallTimeout);
    // What arrived of a file that failed stays in its temporary file, never under its name.
    download->setKeepPartialOnFailure(true);
    if (task.tag == QLatin1String(PetCatalogue::kPetZipTag)) {
        connect(download, &FileDownload::progress, this, [this](qint64 received, qint64 total) {
            Q_EMIT mArea->client().pets()->pet_zip_dlnd_progress(received, qMax<qint64>(total, 0));
        });
    }
    connect(download, &FileDownload::finished, this, [this, download, task] {
        download->deleteLater();
        OnFinishDownloadFile(*download, task);
    });
    download->start();
}

void DownloadApi::OnFinishDownloadFile(const FileDownload &download, const DownloadTask &task)
{
    mDownloading = false;
    const QString &target = task.path;
    const QString &tag = task.tag;
    int code = 0;
    if (download.networkError() != QNetworkReply::NoError) {
        qCritical().noquote().nospace() << "download file error: " << download.temporaryPath()
                                        << " code: " << int(download.networkError());
    }
    if (download.failure() == FileDownload::FileError) {
        qCritical().noquote().nospace() << "download " << target << " failed, the file could not be written";
        code = 1;
    } else if (download.failure() != FileDownload::NoFailure) {
        if (download.failure() == FileDownload::RedirectRefused &&
            download.networkError() == QNetworkReply::NoError) {
            qWarning().noquote() << QStringLiteral("redirect not followed (") + download.errorString() +
                                        QStringLiteral("): ") + download.url().toString();
        }
        qCritical().noquote().nospace()
            << "download " << target << " failed, code: " << int(download.networkError());
        code = 1;
    }

    Q_EMIT file_download_finished(target, code);
    Q_EMIT file_download_finished(target, code, tag);
    if (tag == QLatin1String(kBadgeImageEndTag)) {
        Q_EMIT mArea->client().badges()->badge_image_download_result(true);
    } else if (tag == QLatin1String(PetCatalogue::kPetZipTag)) {
        unpackPetArchive(target);
        return;
    }
    Q_EMIT file_download_state(mDownloadQueue.size());
    startNextDownload();
}

// The archive may be large, so it is unpacked beside the GUI thread. The queue waits for it: the
// pictures queued after the archive are newer than it and must land after it, and the queue's
// state reports the pictures complete only once they are on the disk.
void DownloadApi::unpackPetArchive(const QString &zipPath)
{
    mDownloading = true;
    const QString dest = DataDir::instance()->path + QStringLiteral("/pet/pet_image/");
    auto unpacked = std::make_shared<bool>(false);
    QThread *thread = QThread::create([zipPath, dest, unpacked] { *unpacked = extractZip(zipPath, dest); });
    thread->setObjectName(QStringLiteral("unzip"));
    thread->setParent(this);
    mUnzipThread = thread;
    connect(thread, &QThread::finished, this, [this, thread, zipPath, unpacked] {
        thread->deleteLater();
        qInfo().noquote() << (*unpacked ? QStringLiteral("unpacked ") : QStringLiteral("unpack failed: ")) +
                                 zipPath;
        mDownloading = false;
        Q_EMIT file_download_state(mDownloadQueue.size());
        startNextDownload();
    });
    thread->start();
}

void DownloadApi::waitForUnzip()
{
    if (mUnzipThread)
        mUnzipThread->wait();
}
