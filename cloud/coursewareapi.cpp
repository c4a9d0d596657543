// Courseware: the teacher's courseware list, mirrored as a tree of nodes and as files in a folder
// of the teacher's own, downloaded one at a time.
#include "cloud/coursewareapi.h"

#include "cloud/coursewarestore.h"
#include "cloud/platformarea.h"
#include "cloud/platformconnection.h"
#include "cloud/platmgr.h"
#include "foundation/datadir.h"
#include "foundation/filedownload.h"
#include "foundation/networkrequest.h"
#include "foundation/pathguard.h"
#include "foundation/qreplytimeout.h"
#include "foundation/redirectrule.h"
#include "foundation/replystalltimeout.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QXmlStreamReader>

namespace {

// The list ends in bytes that are not part of the document.
constexpr int kListTrailer = 164;

QString partialPath(const CourseWare *node)
{
    return node->mLocalPath + QStringLiteral(".dlq");
}

void showState(CourseWare *node, const char *icon)
{
    if (node->mTreeItem)
        node->mTreeItem->setIcon(1, QIcon(QLatin1String(icon))); // own picture
}

void collectFiles(const CourseWare *node, QSet<QString> &paths)
{
    for (const CourseWare *child : node->mChildren) {
        if (!child->mUrl.isEmpty())
            paths.insert(QDir::cleanPath(child->mLocalPath));
        collectFiles(child, paths);
    }
}

} // namespace

CourseWareApi::CourseWareApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mCourseWare(std::make_unique<CourseWareStore>())
{
}

CourseWareApi::~CourseWareApi() = default;

bool CourseWareApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

CourseWare *CourseWareApi::courseWare()
{
    return &mCourseWare->root;
}

// ---- The list -----------------------------------------------------------------------------------

void CourseWareApi::get_my_courseware()
{
    requestCourseWareList(
        QUrl(mArea->url(PlatformArea::Base::Platform, QStringLiteral("/courseware.htm")), QUrl::TolerantMode),
        0);
}

void CourseWareApi::requestCourseWareList(const QUrl &listUrl, int redirects)
{
    NetworkRequest request(listUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = mArea->client().mConnection->manager()->get(request);
    new ReplyStallTimeout(reply, mCourseWareStallTimeout);
    // A long list may take its time as long as it keeps coming, but not grow without bound.
    auto *guard = new QReplyTimeout(reply, std::chrono::milliseconds::zero());
    guard->setMaxBodySize(mArea->client().mConnection->replyMaxBytes());
    connect(guard, &QReplyTimeout::finished, this,
            [this, guard, redirects] { onGetMyCourseWareRequestFinished(guard, redirects); });
}

void CourseWareApi::onGetMyCourseWareRequestFinished(QReplyTimeout *guard, int redirects)
{
    QNetworkReply *reply = guard->reply();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!target.isEmpty()) {
        qInfo().noquote() << QStringLiteral("courseware list redirected to ") + target.toString();
        QString why;
        const QUrl next = RedirectRule::next(reply->url(), target, redirects, &why);
        if (next.isEmpty()) {
            qWarning().noquote() << QStringLiteral("courseware list redirect refused: ") + why;
            Q_EMIT error_parse_courseware();
            return;
        }
        requestCourseWareList(next, redirects + 1);
        return;
    }

    // An error page is not the list, whatever it holds, and a list cut off on its way could still
    // read as a shorter list.
    const QByteArray body = guard->readAll();
    if (mArea->checkTransfer(guard, QStringLiteral("courseware list")) != PlatformArea::Transfer::Whole) {
        Q_EMIT error_parse_courseware();
        return;
    }

    qInfo().noquote().nospace() << "size=" << body.size();
    if (body.size() <= kListTrailer) {
        qWarning() << "Error on content size";
        Q_EMIT error_parse_courseware();
        return;
    }
    parse_courseware(body.left(body.size() - kListTrailer));
}

void CourseWareApi::parse_courseware(const QByteArray &xml)
{
    qDebug().noquote() << replyExcerpt(xml);
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartDocument) {
            qDebug() << "start document";
            qDebug().noquote() << QStringLiteral("版本：%1  编码：%2  Standalone：%3")
                                      .arg(reader.documentVersion().toString(),
                                           reader.documentEncoding().toString())
                                      .arg(reader.isStandaloneDocument() ? 1 : 0);
        } else if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == QLatin1String("courseware")) {
                if (attributes.hasAttribute(QLatin1String("username")))
                    readCourseWareUser(attributes.value(QLatin1String("username")).toString());
            } else if (reader.name() == QLatin1String("file")) {
                if (attributes.hasAttribute(QLatin1String("dir")))
                    readCourseWareFile(attributes);
            } else if (reader.name() == QLatin1String("root")) {
                const QString none = tr("该用户没有课件");
                const bool changed = none != mCourseWare->root.mName;
                mCourseWare->root.mName = none;
                if (changed)
                    mCourseWare->clear();
                break;
            }
        } else if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("courseware")) {
            break;
        }
    }
    if (reader.hasError()) {
        qWarning().noquote() << QStringLiteral("XML Error ") + reader.errorString();
        Q_EMIT error_parse_courseware();
        return;
    }
    Q_EMIT finished_parse_courseware();
}

void CourseWareApi::readCourseWareUser(const QString &userName)
{
    const bool changed = userName != mCourseWare->root.mName;
    mCourseWare->root.mName = userName;
    const QByteArray digest = QCryptographicHash::hash(userName.toUtf8(), QCryptographicHash::Md5).toHex();
    mCourseWare->root.mLocalPath =
        DataDir::instance()->filesPath() + QLatin1Char('/') + QString::fromLatin1(digest);
    QDir().mkpath(mCourseWare->root.mLocalPath);
    qInfo().noquote() << QStringLiteral("courseware folder: ") + mCourseWare->root.mLocalPath;
    if (changed)
        mCourseWare->clear();
}

void CourseWareApi::readCourseWareFile(const QXmlStreamAttributes &attributes)
{
    const QString dir = attributes.value(QLatin1String("dir")).toString();
    const QString name = attributes.value(QLatin1String("name")).toString();
    // The file is written, and a wrong-sized one deleted, at this path: a name that leads out of
    // the teacher's folder (or a list that named no folder) is refused as it stands.
    QString why = QStringLiteral("no courseware folder");
    const QString localPath = mCourseWare->root.mLocalPath.isEmpty()
                                  ? QString()
                                  : pathInsideFolder(mCourseWare->root.mLocalPath, name, &why);
    if (localPath.isEmpty()) {
        qWarning().noquote() << QStringLiteral("courseware file refused (") + why + QStringLiteral("): ") +
                                    dir + QLatin1Char(' ') + name;
        return;
    }

    CourseWare *folder = &mCourseWare->root;
    const QStringList segments = dir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        CourseWare *child = folder->childByName(segment);
        if (!child) {
            child = folder->prependNewChild();
            child->mName = segment;
            qDebug().noquote() << QStringLiteral("create subdir ") + segment;
        }
        folder = child;
    }

    const qint64 size = attributes.value(QLatin1String("size")).toLongLong();
    CourseWare *file = folder->childByName(name);
    if (!file) {
        file = folder->appendNewChild();
        file->mName = name;
    }
    file->mDir = dir;
    file->mUrl = attributes.value(QLatin1String("url")).toString();
    file->mSize = size;
    file->mLocalPath = localPath;

    const QFileInfo local(localPath);
    if (local.exists() && local.size() == size) {
        file->mDownloaded = true;
        return;
    }
    if (local.exists())
        QFile::remove(localPath);
    file->mDownloaded = false;
    enqueueCourseWare(file);
}

// ---- Downloads ----------------------------------------------------------------------------------

void CourseWareApi::enqueueCourseWare(CourseWare *node)
{
    if (mCourseWareQueue.contains(node))
        return;
    const bool wasEmpty = mCourseWareQueue.isEmpty();
    mCourseWareQueue.append(node);
    mCourseWareFailed.remove(node);
    if (wasEmpty)
        startCourseWareDownload();
}

void CourseWareApi::startCourseWareDownload()
{
    if (mCourseWareQueue.isEmpty())
        return;
    CourseWare *node = mCourseWareQueue.first();
    node->mDownloaded = false;
    node->mDownloading = true;
    showState(node, ":/images/icon_downloading.png");

    const QFileInfo local(node->mLocalPath);
    if (local.exists() && local.size() != node->mSize)
        QFile::remove(node->mLocalPath);

    qInfo().noquote() << QStringLiteral("get url ") + node->mName;
    NetworkRequest request(QUrl(node->mUrl, QUrl::TolerantMode));
    // Redirects are followed by the download, one by one, so each is checked and logged.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    auto *download =
        new FileDownload(mArea->client().mConnection->manager(), request, node->mLocalPath, this);
    download->setTemporaryPath(partialPath(node));
    download->setStallTimeout(mCourseWareStallTimeout);
    // A file shorter than the list says was cut off on its way.
    download->setMinimumSize(node->mSize);
    node->mReply = download;
    connect(download, &FileDownload::redirected, this,
            [](const QUrl &next) { qInfo().noquote() << QStringLiteral("get url ") + next.toString(); });
    connect(download, &FileDownload::finished, this, [this, download] {
        download->deleteLater();
        OnFinishedCourseWare(download);
    });
    download->start();
}

CourseWare *CourseWareApi::currentCourseWare(const FileDownload *download) const
{
    if (mCourseWareQueue.isEmpty() || mCourseWareQueue.first()->mReply != download)
        return nullptr;
    return mCourseWareQueue.first();
}

void CourseWareApi::OnFinishedCourseWare(const FileDownload *download)
{
    CourseWare *node = currentCourseWare(download);
    if (!node)
        return;
    if (download->networkError() != QNetworkReply::NoError) {
        qWarning().noquote().nospace()
            << "download courseware error: " << node->mName << " (" << download->networkError() << ")";
    }
    const int status = download->httpStatus();
    qInfo().noquote().nospace() << "status code: " << status;
    if (download->failure() == FileDownload::RedirectRefused)
        qWarning().noquote() << QStringLiteral("courseware redirect refused: ") + download->errorString();

    const qint64 received = download->bytesReceived();
    qInfo().noquote().nospace() << "finished with code " << status << " downloadsize=" << received
                                << " need=" << node->mSize;
    if (received < node->mSize)
        qInfo().noquote().nospace() << "need fsize=" << node->mSize;
    if (download->networkError() != QNetworkReply::NoError)
        qWarning().noquote() << QStringLiteral("courseware download failed: ") + download->errorString();
    const bool failed = download->failure() != FileDownload::NoFailure;
    if (!failed)
        qInfo().noquote() << QStringLiteral("download current finished: ") + node->mLocalPath;

    node->mReply = nullptr;
    node->mDownloading = false;
    mCourseWareQueue.removeFirst();
    if (failed) {
        node->mDownloaded = false;
        showState(node, ":/images/answer_wrong.png");
        // Not found is final until the next list; anything else is tried again after the rest.
        if (status != 404) {
            mCourseWareQueue.append(node);
            mCourseWareFailed.insert(node);
        } else {
            mCourseWareFailed.remove(node);
        }
    } else {
        node->mDownloaded = true;
        showState(node, ":/images/answer_right.png");
        mCourseWareFailed.remove(node);
    }
    startNextCourseWareDownload();
}

// A file that failed waits a little before its next try, so that a platform that keeps failing
// is not asked again and again without a pause.
void CourseWareApi::startNextCourseWareDownload()
{
    if (mCourseWareQueue.isEmpty())
        return;
    if (!mCourseWareFailed.contains(mCourseWareQueue.first())) {
        startCourseWareDownload();
        return;
    }
    if (mCourseWareRetryPending)
        return;
    mCourseWareRetryPending = true;
    QTimer::singleShot(mCourseWareRetryDelay, this, [this] {
        mCourseWareRetryPending = false;
        if (!mCourseWareQueue.isEmpty() && !mCourseWareQueue.first()->mDownloading)
            startCourseWareDownload();
    });
}

// ---- Clean-up -----------------------------------------------------------------------------------

void CourseWareApi::cleanup_courseware_files()
{
    const QString folder = mCourseWare->root.mLocalPath;
    // Before any list has named the teacher's folder there is nothing of ours to clean.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qInfo() << "no courseware folder to clean up";
        return;
    }
    QSet<QString> listed;
    collectFiles(&mCourseWare->root, listed);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        if (listed.contains(path) || (entry.isDir() && !entry.isSymLink()))
            continue;
        const bool removed = QFile::remove(path);
        qInfo().noquote().nospace() << "remove courseware file " << path << (removed ? "" : " failed");
    }
}
