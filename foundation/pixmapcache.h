#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>

class QLabel;

// Loads each picture file once and hands the same picture to every window. The cache owns the
// pictures and keeps them until it goes; callers neither delete nor keep them.
//
// The program's own pictures (":/") load at once. A file from outside (a photo, badge or pet
// picture from the platform) is decoded off the GUI thread within the bounds of ScaledImage:
// until it is decoded, asking for it gives the fallback, and `pictureReady` says when it is there.
class PixmapCache : public QObject
{
    Q_OBJECT
public:
    static PixmapCache *instance();

    PixmapCache() = default;
    ~PixmapCache() override;
    PixmapCache(const PixmapCache &) = delete;
    PixmapCache &operator=(const PixmapCache &) = delete;

    // The picture of path, else that of fallbackPath; null when neither is there yet. A file from
    // outside that is not decoded yet is asked for and the fallback given meanwhile.
    QPixmap *get(const QString &path, const QString &fallbackPath);
    // Whether path is loaded. A file from outside is asked for when it is not: false until it is
    // decoded. With keepOnFailure an unreadable file is remembered as a null picture and not tried
    // again. Without it, an unreadable file that the program itself downloaded is deleted so that
    // it is fetched again (`pictureUnreadable`).
    bool load(const QString &path, bool keepOnFailure);
    // Shows in label the picture of path, or the fallback's until path's is decoded.
    void showIn(QLabel *label, const QString &path, const QString &fallbackPath);
    // Whether a decode of path is under way.
    bool isPending(const QString &path) const { return mPending.contains(path); }

    // Whether path lies where the program stores what it downloads: the data directory's photo,
    // badge and pet folders, or the download cache of DataDir::tempFilePath.
    static bool isDownloadedFile(const QString &path);

Q_SIGNALS:
    // A picture from outside is decoded and in the cache.
    void pictureReady(const QString &path);
    // A picture from outside could not be decoded (and, when downloaded, was deleted).
    void pictureUnreadable(const QString &path);

private:
    void request(const QString &path, bool keepOnFailure);
    void decoded(const QString &path, const QImage &image);
    void failed(const QString &path, bool keepOnFailure);

    QMap<QString, QPixmap *> mPixmaps;
    // Decodes under way: whether to keep a failure as a null picture.
    QHash<QString, bool> mPending;
    // Files that did not decode, with the time they were last changed: not tried again unless
    // they change.
    QHash<QString, qint64> mFailed;
};
