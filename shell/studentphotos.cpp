/*
 * Brings the roster's photos to disk and into the picture cache by two paths: warmUp() goes
 * through the students and downloads what is missing, while a replaced roster is handed whole to
 * the same downloader.
 */
#include "shell/studentphotos.h"

#include "foundation/pixmapcache.h"
#include "foundation/studentdata.h"
#include "foundation/studentdatadownloader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

StudentPhotos::StudentPhotos(StudentData &roster, QObject *parent)
    : QObject(parent), mRoster(roster), mDownloader(new StudentDataDownloader(this))
{
    connect(mDownloader, &StudentDataDownloader::student_image_downloaded, this,
            &StudentPhotos::photo_downloaded);
    connect(&mRoster, &StudentData::replaced, this, &StudentPhotos::onRosterReplaced);
}

void StudentPhotos::warmUp()
{
    PixmapCache *cache = PixmapCache::instance();
    bool folderMade = false;
    QHash<QString, QString> urls;
    for (const Student &student : qAsConst(mRoster.students)) {
        const QString path = StudentData::imagePath(student);
        // load() is tested first, so a photo on disk is asked for even when the student has no URL
        // to download it from.
        if (cache->load(path, false) || student.imgUrl.isEmpty())
            continue;
        if (QFileInfo::exists(path)) {
            urls.insert(path, student.imgUrl);
            continue;
        }
        // Made once, from the first missing photo's path; if that fails, the next missing photo
        // tries again.
        if (!folderMade)
            folderMade = QDir().mkpath(QFileInfo(path).path());
        mDownloader->download_file(student.imgUrl, path, QStringLiteral("student_image"));
    }
    if (urls.isEmpty())
        return;
    // Without this, a second warmUp() would leave two handlers and download an unreadable photo
    // twice.
    disconnect(mUnreadablePhotos);
    mUnreadablePhotos =
        connect(cache, &PixmapCache::pictureUnreadable, this, [this, urls](const QString &path) {
            const QString url = urls.value(path);
            // The cache also reports pictures that are not in this map; their URL comes back empty
            // and they are skipped.
            if (!url.isEmpty() && !QFileInfo::exists(path))
                mDownloader->download_file(url, path, QStringLiteral("student_image"));
        });
}

void StudentPhotos::onRosterReplaced()
{
    mDownloader->downloadStudentImages(mRoster.students);
}
