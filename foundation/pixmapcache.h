#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

class QLabel;

// Loads each picture file once and hands the same picture to every window. The cache owns the
// pictures and keeps them until it goes; callers neither delete nor keep them.
//
// The program's own pictures (":/") load at once. A file from outside (a photo, badge or pet
// picture from the platform) is decoded off the GUI thread within the bounds of ScaledImage. The
// GUI thread waits for such decodes a moment (kWaitMs in all before its event loop runs again), so
// an ordinary photo is had at once; one that takes longer gives the fallback until it is decoded,
// and `pictureReady` says when it is there.
class PixmapCache : public QObject
{
    Q_OBJECT
public:
    static PixmapCache *instance();

    // Longest the GUI thread waits for decodes between two turns of its event loop.
    static constexpr int kWaitMs = 40;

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
    // Runs `then` once with path's picture when the decode of path now under way has it; nothing
    // when none is under way. Bound to `context`: gone before then, nothing runs.
    void whenDecoded(const QString &path, QObject *context, std::function<void(const QPixmap &)> then);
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
    struct Request
    {
        bool keepOnFailure = false;
        int serial = 0;
    };
    void request(const QString &path, bool keepOnFailure);
    void finishRequest(const QString &path, int serial, const QImage &image, bool ok);
    void decoded(const QString &path, const QImage &image);
    void failed(const QString &path, bool keepOnFailure);
    // What is left of the GUI thread's wait in this turn of the event loop.
    int waitLeft();

    QMap<QString, QPixmap *> mPixmaps;
    // Decodes under way.
    QHash<QString, Request> mPending;
    int mSerial = 0;
    bool mWaitTurnStarted = false;
    qint64 mWaitedMs = 0;
    // Files that did not decode, with the time they were last changed: not tried again unless
    // they change.
    QHash<QString, qint64> mFailed;
};
