#include "foundation/studentdatadownloader.h"

#include "foundation/datadir.h"
#include "foundation/filedownload.h"
#include "foundation/httpaccessmanager.h"
#include "foundation/networkrequest.h"
#include "foundation/studentdata.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>

namespace {
const char kStudentImageTag[] = "student_image";
const char kTmpSuffix[] = "_tmp";
} // namespace

StudentDataDownloader::StudentDataDownloader(QObject *parent) : QObject(parent) {}

QNetworkAccessManager *StudentDataDownloader::manager()
{
    // Made with the first download: the panel owns a downloader from its start, and the network
    // stack's first manager costs the start-up milliseconds. Redirects are followed by the
    // download, under its rule; a photo cut off on its way fails.
    if (!mManager) {
        mManager = new HttpAccessManager(this);
        connect(mManager, &QNetworkAccessManager::finished, this, &StudentDataDownloader::OnRequestFinished);
    }
    return mManager;
}

void StudentDataDownloader::downloadStudentImages(const QList<Student> &students)
{
    if (students.isEmpty())
        return;
    const bool made = QDir().mkpath(DataDir::instance()->path + QStringLiteral("/studentImg_"));
    qInfo().nospace() << "mkdir studentImg_: " << made;
    for (const Student &s : students) {
        if (!s.imgUrl.isEmpty())
            enqueue(
                DownloadTask(s.imgUrl, StudentData::imagePath(s), QLatin1String(kStudentImageTag), false));
    }
}

void StudentDataDownloader::download_file(const QString &url, const QString &path, const QString &tag)
{
    enqueue(DownloadTask(url, path, tag, false));
}

void StudentDataDownloader::enqueue(const DownloadTask &task)
{
    mQueue.append(task);
    if (!busy)
        startNext();
}

void StudentDataDownloader::startNext()
{
    while (!mQueue.isEmpty()) {
        const DownloadTask task = mQueue.takeFirst();
        if (QFile::exists(task.path))
            continue;
        startTask(task);
        return;
    }
}

void StudentDataDownloader::startTask(const DownloadTask &task)
{
    busy = true;
    qInfo().noquote() << QStringLiteral("download file: ") + task.url;
    auto *download = new FileDownload(manager(), NetworkRequest(QUrl(task.url)), task.path, this);
    download->setTemporaryPath(task.path + QLatin1String(kTmpSuffix));
    download->setTimeout(mReplyTimeout);
    // What arrived of a photo that failed stays in its temporary file, never under its name.
    download->setKeepPartialOnFailure(true);
    connect(download, &FileDownload::finished, this, [this, download, task] {
        download->deleteLater();
        OnFinishDownloadFile(*download, task);
    });
    download->start();
}

void StudentDataDownloader::OnFinishDownloadFile(const FileDownload &download, const DownloadTask &task)
{
    busy = false;
    if (download.networkError() != QNetworkReply::NoError) {
        qWarning().noquote().nospace() << "download file error: " << download.temporaryPath()
                                       << " code: " << int(download.networkError());
    } else if (download.failure() == FileDownload::RedirectRefused) {
        qWarning().noquote() << QStringLiteral("redirect not followed (") + download.errorString() +
                                    QStringLiteral("): ") + task.url;
    }
    if (download.failure() == FileDownload::NoFailure && task.tag == QLatin1String(kStudentImageTag))
        Q_EMIT student_image_downloaded(task.url);
    startNext();
}

void StudentDataDownloader::OnRequestFinished(QNetworkReply *reply)
{
    reply->deleteLater();
}
