#pragma once

#include "foundation/downloadtask.h"

#include <QList>
#include <QObject>

#include <QPointer>
#include <QString>
#include <memory>

#include <chrono>

class PlatMgr;
class PlatformArea;
class QReplyTimeout;

class FileDownload;
class QThread;

// The download queue all families share: platform files (badge and pet pictures, the pet archive,
// exam material) fetched one after another, each written to its path + "_tmp" and moved to its
// path when complete.
class DownloadApi : public QObject
{
    Q_OBJECT
public:
    explicit DownloadApi(PlatMgr &client);
    // An archive still being unpacked writes into the data directory: it is let end first.
    ~DownloadApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    void download_file(const QString &url, const QString &path, const QString &tag);
    // Queues a task without starting the queue: families that queue many files at once start it
    // afterwards with startNextDownload().
    void enqueueDownload(const DownloadTask &task) { mDownloadQueue.append(task); }
    // Serves the queue from its head (whether or not a download runs).
    void startNextDownload();
    bool isDownloading() const { return mDownloading; }
    int queuedDownloads() const { return mDownloadQueue.size(); }
    // A download that receives no byte for this long is given up as failed (60 s).
    void setDownloadStallTimeout(std::chrono::milliseconds timeout) { mDownloadStallTimeout = timeout; }

Q_SIGNALS:
    void file_download_finished(QString path, int code);
    void file_download_finished(QString path, int code, QString tag);
    void file_download_state(int leftCount);

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    void startDownload(const DownloadTask &task);
    void OnFinishDownloadFile(const FileDownload &download, const DownloadTask &task);
    // Unpacks the pet archive on a thread of its own; the queue goes on once it is done.
    void unpackPetArchive(const QString &zipPath);
    void waitForUnzip();

    QList<DownloadTask> mDownloadQueue;
    bool mDownloading = false;
    // The thread unpacking the pet archive, while it runs.
    QPointer<QThread> mUnzipThread;
    std::chrono::milliseconds mDownloadStallTimeout{60000};
};
