#include "foundation/pixmapcache.h"

#include "foundation/datadir.h"
#include "foundation/pathguard.h"
#include "foundation/scaledimage.h"
#include "foundation/scaledimagewaitable.h"
#include "foundation/services.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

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

// "x@2x.png" beside "x.png" where the resource has it; empty otherwise.
QString atTwiceThePixels(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString twice = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
    return QFile::exists(twice) ? twice : QString();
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
        return mPixmaps.contains(path);
    }
    // Our own pictures load as they are; on a scaled screen from their "@2x" rendering where
    // there is one (it carries its scale: drawn at the same logical size, in twice the pixels).
    auto *pixmap = new QPixmap;
    const auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const QString twice = gui && gui->devicePixelRatio() > 1.0 ? atTwiceThePixels(path) : QString();
    if ((!twice.isEmpty() && pixmap->load(twice)) || pixmap->load(path)) { // own picture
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
        mPending[path].keepOnFailure = mPending.value(path).keepOnFailure || keepOnFailure;
        return;
    }
    // A file that did not decode is tried again only once it has changed (downloaded anew).
    const auto failedAt = mFailed.constFind(path);
    if (failedAt != mFailed.constEnd() && *failedAt == changedAt(path))
        return;
    mFailed.remove(path);
    const int serial = ++mSerial;
    mPending.insert(path, {keepOnFailure, serial});
    // Decoded within the bounds of ScaledImage: a picture that declares a huge size, or costs far
    // more than it says, costs nothing here but its refusal.
    const std::shared_ptr<ScaledImage::Waitable> read = ScaledImage::readWaitable(
        path, QSize(), this, [this, path, serial](const ScaledImage::Result &picture) {
            finishRequest(path, serial, picture.image, picture.status == ScaledImage::Status::Ok);
        });
    QElapsedTimer waited;
    waited.start();
    const bool done = read->wait(waitLeft());
    mWaitedMs += waited.elapsed();
    if (done) {
        const ScaledImage::Result picture = read->result();
        finishRequest(path, serial, picture.image, picture.status == ScaledImage::Status::Ok);
    }
}

void PixmapCache::finishRequest(const QString &path, int serial, const QImage &image, bool ok)
{
    // Told twice when the wait had it: the later telling finds the request gone.
    const auto pending = mPending.constFind(path);
    if (pending == mPending.constEnd() || pending->serial != serial)
        return;
    if (ok)
        decoded(path, image);
    else
        failed(path, pending->keepOnFailure);
}

int PixmapCache::waitLeft()
{
    if (!mWaitTurnStarted) {
        mWaitTurnStarted = true;
        mWaitedMs = 0;
        QTimer::singleShot(0, this, [this] { mWaitTurnStarted = false; });
    }
    return int(qMax<qint64>(0, kWaitMs - mWaitedMs));
}

void PixmapCache::decoded(const QString &path, const QImage &image)
{
    mPending.remove(path);
    auto *pixmap = new QPixmap(QPixmap::fromImage(image)); // own picture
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
    // The label's picture once it is decoded, unless the label has been given another meanwhile.
    const qint64 shownKey = now ? now->cacheKey() : 0;
    whenDecoded(path, label, [label, shownKey](const QPixmap &picture) {
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        if (shown.cacheKey() == shownKey || (shownKey == 0 && shown.isNull()))
            label->setPixmap(picture);
    });
}

void PixmapCache::whenDecoded(const QString &path, QObject *context,
                              std::function<void(const QPixmap &)> then)
{
    if (path.isEmpty() || !isPending(path))
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &PixmapCache::pictureReady, context,
                          [this, path, connection, then = std::move(then)](const QString &ready) {
                              if (ready != path)
                                  return;
                              disconnect(*connection);
                              if (const QPixmap *picture = mPixmaps.value(path))
                                  then(*picture);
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
    return folder == QFileInfo(DataDir::downloadCachePath()).canonicalFilePath() &&
           md5Name.match(info.fileName()).hasMatch();
}
