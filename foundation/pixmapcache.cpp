#include "foundation/pixmapcache.h"

#include "foundation/datadir.h"
#include "foundation/pathguard.h"
#include "foundation/scaledimage.h"
#include "foundation/services.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

bool isInsideCanonical(const QString &folder, const QString &canonicalPath)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && isInsideFolder(root, canonicalPath);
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
    auto *pixmap = new QPixmap;
    // Our own pictures load as they are; a file from the platform is decoded within the bounds
    // of ScaledImage, so a picture that declares a huge size costs nothing but its refusal.
    bool loaded = false;
    if (path.startsWith(QLatin1String(":/"))) {
        loaded = pixmap->load(path);
    } else {
        const ScaledImage::Result picture = ScaledImage::read(path, QSize());
        if (picture.status == ScaledImage::Status::Ok)
            *pixmap = QPixmap::fromImage(picture.image);
        loaded = !pixmap->isNull();
    }
    if (loaded) {
        mPixmaps.insert(path, pixmap);
        return true;
    }
    // A student without a photo has no file: the fallback shows, which is no fault worth a
    // warning per student. A file that is there and does not decode is one.
    if (!path.startsWith(QLatin1String(":/")) && !QFileInfo::exists(path))
        qDebug().noquote() << QStringLiteral("no picture, path: ") + path;
    else
        qWarning().noquote() << QStringLiteral("load failed, path: ") + path;
    if (keepOnFailure) {
        mPixmaps.insert(path, pixmap);
        return true;
    }
    delete pixmap;
    // A broken download is removed so that it is fetched again; any other file is left alone.
    if (!path.startsWith(QLatin1String(":/")) && QFileInfo::exists(path) && isDownloadedFile(path)) {
        const bool removed = QFile::remove(path);
        qInfo().noquote().nospace() << "remove unreadable download: " << path << " " << removed;
    }
    return false;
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
