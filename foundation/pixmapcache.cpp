#include "foundation/pixmapcache.h"

#include "foundation/datadir.h"
#include "foundation/pathguard.h"
#include "foundation/scaledimage.h"
#include "foundation/services.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace {

bool isInsideCanonical(const QString &folder, const QString &canonicalPath)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && isInsideFolder(root, canonicalPath);
}

bool isResource(const QString &path)
{
    return path.startsWith(QLatin1String(":/"));
}

qint64 changedAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() ^ info.size() : -1;
}

} // namespace

PixmapCache *PixmapCache::instance()
{
    return Services::instanceOf<PixmapCache>([] { return new PixmapCache; });
}

PixmapCache::~PixmapCache()
{
    qDeleteAll(mPixmaps);
}

QPixmap *PixmapCache::get(const QString &path, const QString &fallbackPath)
{
    if (QPixmap *p = mPixmaps.value(path))
        return p;
    if (!path.isEmpty() && load(path, false))
        return mPixmaps.value(path);
    if (fallbackPath.isEmpty())
        return nullptr;
    if (QPixmap *p = mPixmaps.value(fallbackPath))
        return p;
    return load(fallbackPath, false) ? mPixmaps.value(fallbackPath) : nullptr;
}

bool PixmapCache::load(const QString &path, bool keepOnFailure)
{
    if (mPixmaps.contains(path))
        return true;
    if (!isResource(path)) {
        // A student without a photo has no file: the fallback shows, which is no fault worth a
        // warning per student.
        if (!QFileInfo::exists(path)) {
            qDebug().noquote() << QStringLiteral("no picture, path: ") + path;
            if (keepOnFailure)
                mPixmaps.insert(path, new QPixmap);
            return keepOnFailure;
        }
        request(path, keepOnFailure);
        return false;
    }
    // Our own pictures load as they are.
    auto *pixmap = new QPixmap;
    if (pixmap->load(path)) {
        mPixmaps.insert(path, pixmap);
        return true;
    }
    qWarning().noquote() << QStringLiteral("load failed, path: ") + path;
    if (keepOnFailure) {
        mPixmaps.insert(path, pixmap);
        return true;
    }
    delete pixmap;
    return false;
}

void PixmapCache::request(const QString &path, bool keepOnFailure)
{
    if (mPending.contains(path)) {
        mPending[path] = mPending.value(path) || keepOnFailure;
        return;
    }
    // A file that did not decode is tried again only once it has changed (downloaded anew).
    const auto failedAt = mFailed.constFind(path);
    if (failedAt != mFailed.constEnd() && *failedAt == changedAt(path))
        return;
    mFailed.remove(path);
    mPending.insert(path, keepOnFailure);
    // Decoded within the bounds of ScaledImage: a picture that declares a huge size, or costs far
    // more than it says, costs nothing here but its refusal.
    ScaledImage::readLater(path, QSize(), this, [this, path](const ScaledImage::Result &picture) {
        if (picture.status == ScaledImage::Status::Ok)
            decoded(path, picture.image);
        else
            failed(path, mPending.value(path));
    });
}

void PixmapCache::decoded(const QString &path, const QImage &image)
{
    mPending.remove(path);
    auto *pixmap = new QPixmap(QPixmap::fromImage(image));
    if (pixmap->isNull()) {
        delete pixmap;
        failed(path, false);
        return;
    }
    delete mPixmaps.take(path);
    mPixmaps.insert(path, pixmap);
    emit pictureReady(path);
}

void PixmapCache::failed(const QString &path, bool keepOnFailure)
{
    mPending.remove(path);
    qWarning().noquote() << QStringLiteral("load failed, path: ") + path;
    if (keepOnFailure && !mPixmaps.contains(path))
        mPixmaps.insert(path, new QPixmap);
    // A broken download is removed so that it is fetched again; any other file is left alone.
    if (!keepOnFailure && QFileInfo::exists(path) && isDownloadedFile(path)) {
        const bool removed = QFile::remove(path);
        qInfo().noquote().nospace() << "remove unreadable download: " << path << " " << removed;
    }
    mFailed.insert(path, changedAt(path));
    emit pictureUnreadable(path);
}

void PixmapCache::showIn(QLabel *label, const QString &path, const QString &fallbackPath)
{
    const QPixmap *now = get(path, fallbackPath);
    if (now)
        label->setPixmap(*now);
    else
        label->clear();
    if (path.isEmpty() || !isPending(path))
        return;
    // The label's picture once it is decoded, unless the label has been given another meanwhile.
    auto connection = std::make_shared<QMetaObject::Connection>();
    QPointer<QLabel> target(label);
    const qint64 shownKey = now ? now->cacheKey() : 0;
    *connection = connect(this, &PixmapCache::pictureReady, label, [this, target, path, shownKey, connection](
                                                                        const QString &ready) {
        if (ready != path)
            return;
        disconnect(*connection);
        const QPixmap shown = target->pixmap(Qt::ReturnByValue);
        if (shown.cacheKey() == shownKey || (shownKey == 0 && shown.isNull()))
            target->setPixmap(*mPixmaps.value(path));
    });
}

bool PixmapCache::isDownloadedFile(const QString &path)
{
    const QFileInfo info(path);
    // The folder resolved, the file itself not: a link is removed, never what it points to.
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    const QString data = DataDir::instance()->path;
    for (const char *sub : {"/studentImg_", "/badge", "/pet"}) {
        if (isInsideCanonical(data + QLatin1String(sub), folder))
            return true;
    }
    static const QRegularExpression md5Name(QStringLiteral("^[0-9a-f]{32}$"));
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return folder == QFileInfo(temp).canonicalFilePath() && md5Name.match(info.fileName()).hasMatch();
}
