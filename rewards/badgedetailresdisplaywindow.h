#pragma once

#include "cloud/badgedetailmedia.h"
#include "foundation/shadowwindow.h"

#include <QList>

class BadgeDetailResItem;
class DownloadApi;
class ImageWidget;
class QLabel;
class ProgressDialog;
class VideoWidget;

// "图片和视频浏览": the pictures and videos of one award, one large at a time, with a row of
// thumbnails to choose from when there are several. Files come through the cloud client's
// download queue into the temporary folder (named by the MD5 of their address, so any later
// viewer finds them again) and are shown from there. Deletes itself when closed.
class BadgeDetailResDisplayWindow : public ShadowWindow
{
    Q_OBJECT
public:
    static constexpr int PictureType = 167;
    // Tag of this viewer's downloads; the client reports every feature's downloads on one signal.
    static const char *const kDownloadTag;

    // resources is never empty: the history opens the viewer only for an award that has some.
    // Files not yet in the temporary folder are fetched through `downloads`.
    BadgeDetailResDisplayWindow(DownloadApi &downloads, const QList<BadgeDetailMedia> &resources,
                                QWidget *parent = nullptr);

    void showResource(int index);
    void showDownloading();

    int currentIndex() const { return mCurrentIndex; }
    QList<BadgeDetailResItem *> thumbnails() const { return mThumbnails; }
    ImageWidget *imageWidget() const { return mImageWidget; }
    VideoWidget *videoWidget() const { return mVideoWidget; }
    // Shown in place of the resource when its file could not be fetched.
    QLabel *failureLabel() const { return mFailureLabel; }
    static QString failureText();
    // Null until the first download.
    ProgressDialog *downloadDialog() const { return mDownloadDialog; }

    // The local file of what the resource shows large, and of its thumbnail.
    static QString localFile(const BadgeDetailMedia &resource);
    static QString thumbnailFile(const BadgeDetailMedia &resource);
    static QString defaultBigPicture();

public Q_SLOTS:
    void onBadgeDetailResDownloadFinished(QString path, int code, QString tag);
    void onResMapped(int index);
    void onCloseClicked();
    void onVideoStopped();

private:
    void requestDownload(const QString &url, const QString &path);

    ProgressDialog *mDownloadDialog = nullptr;
    DownloadApi &mDownloads;
    QList<BadgeDetailMedia> mResources;
    QList<BadgeDetailResItem *> mThumbnails;
    ImageWidget *mImageWidget = nullptr;
    VideoWidget *mVideoWidget = nullptr;
    QLabel *mFailureLabel = nullptr;
    int mCurrentIndex = 0;
};
