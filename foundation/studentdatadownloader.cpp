#include "foundation/studentdatadownloader.h"

#include "foundation/qreplytimeout.h"
#include "foundation/redirectrule.h"
#include "foundation/datadir.h"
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
    // stack's first manager costs the start-up milliseconds.
    if (!mManager) {
        mManager = new QNetworkAccessManager(this);
        mManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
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
    mRedirects = 0;
    qInfo().noquote() << QStringLiteral("download file: ") + task.url;
    QReplyTimeout *guard = sendGet(QUrl(task.url), RedirectRule::kMaxRedirects);
    const QString tmpPath = task.path + QLatin1String(kTmpSuffix);
    QFile::remove(tmpPath);
    guard->setProperty("src", task.url);
    guard->setProperty("path", tmpPath);
    guard->setProperty("tag", task.tag);
    watch(guard);
}

QReplyTimeout *StudentDataDownloader::sendGet(const QUrl &url, int redirectsLeft)
{
    NetworkRequest request(url);
    // The manager's own following counts against the same bound as the redirects followed here.
    request.setMaximumRedirectsAllowed(redirectsLeft);
    QNetworkReply *reply = manager()->get(request);
    connect(reply, &QNetworkReply::redirected, this, [this] { ++mRedirects; });
    return new QReplyTimeout(reply, mReplyTimeout);
}

void StudentDataDownloader::watch(QReplyTimeout *guard)
{
    connect(guard, &QReplyTimeout::readyRead, this, [this, guard] { OnReadyDownloadFile(guard); });
    connect(guard, &QReplyTimeout::finished, this, [this, guard] { OnFinishDownloadFile(guard); });
    connect(guard, qOverload<QNetworkReply::NetworkError>(&QReplyTimeout::error), this,
            [this, guard](QNetworkReply::NetworkError code) { OnErrorDownloadFile(guard, code); });
}

void StudentDataDownloader::OnReadyDownloadFile(QReplyTimeout *guard)
{
    const QString path = guard->property("path").toString();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning().noquote() << QStringLiteral("open file failed: ") + path;
        guard->readAll();
        return;
    }
    file.write(guard->readAll());
    file.close();
}

void StudentDataDownloader::OnErrorDownloadFile(QReplyTimeout *guard, QNetworkReply::NetworkError code)
{
    qWarning().noquote().nospace() << "download file error: " << guard->property("path").toString()
                                   << " code: " << int(code);
}

void StudentDataDownloader::OnFinishDownloadFile(QReplyTimeout *guard)
{
    busy = false;
    const QString tmpPath = guard->property("path").toString();
    const QString tag = guard->property("tag").toString();
    const QString src = guard->property("src").toString();
    const int status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (status == 301 || status == 302) {
        // A redirect the manager did not follow itself: follow it here only where the manager's
        // own rule would, within the same bound.
        QString why;
        const QUrl location = guard->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const QUrl target = RedirectRule::next(guard->reply()->url(), location, mRedirects, &why);
        if (target.isValid()) {
            busy = true;
            ++mRedirects;
            QReplyTimeout *next = sendGet(target, RedirectRule::kMaxRedirects - mRedirects);
            QFile::remove(tmpPath);
            next->setProperty("src", src);
            next->setProperty("path", tmpPath);
            next->setProperty("tag", tag);
            watch(next);
            return;
        }
        qWarning().noquote() << QStringLiteral("redirect not followed (") + why + QStringLiteral("): ") + src;
    }

    const QString finalPath = tmpPath.left(tmpPath.size() - 4);
    if (guard->error() == QNetworkReply::NoError && status != 301 && status != 302) {
        if (QFile::rename(tmpPath, finalPath)) {
            if (tag == QLatin1String(kStudentImageTag))
                Q_EMIT student_image_downloaded(src);
        } else {
            qWarning().noquote() << QStringLiteral("rename ") + tmpPath + QStringLiteral(" to ") + finalPath +
                                        QStringLiteral(" failed");
        }
    }
    startNext();
}

void StudentDataDownloader::OnRequestFinished(QNetworkReply *reply)
{
    reply->deleteLater();
}
