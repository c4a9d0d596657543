#pragma once

#include "foundation/downloadtask.h"
#include "foundation/student.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>

#include <chrono>

class FileDownload;
class QNetworkAccessManager;

// Fetches student photos one at a time into the data directory's "studentImg_" folder under the
// names StudentData::imagePath gives, skipping photos already stored. A photo is written to its
// path + "_tmp" and renamed when complete, so a half-loaded photo never stands under its name.
class StudentDataDownloader : public QObject
{
    Q_OBJECT
public:
    explicit StudentDataDownloader(QObject *parent = nullptr);

    // Queues the photo of every student that has a photo URL, in list order.
    void downloadStudentImages(const QList<Student> &students);
    void download_file(const QString &url, const QString &path, const QString &tag);

    // How long one photo may take before it is given up (30 s).
    void setReplyTimeout(std::chrono::milliseconds timeout) { mReplyTimeout = timeout; }

    bool isBusy() const { return busy; }
    int queuedCount() const { return mQueue.size(); }

Q_SIGNALS:
    // A photo tagged "student_image" was stored; url is the one first requested.
    void student_image_downloaded(QString url);

public Q_SLOTS:
    void OnRequestFinished(QNetworkReply *reply);

private:
    QNetworkAccessManager *manager();
    void enqueue(const DownloadTask &task);
    void startNext();
    void startTask(const DownloadTask &task);
    void OnFinishDownloadFile(const FileDownload &download, const DownloadTask &task);

    QNetworkAccessManager *mManager = nullptr;
    QList<DownloadTask> mQueue;
    bool busy = false;
    std::chrono::milliseconds mReplyTimeout{30000};
};
