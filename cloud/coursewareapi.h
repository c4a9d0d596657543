#pragma once

#include <QList>
#include <QObject>
#include <QSet>

#include <chrono>
#include <memory>

class PlatMgr;
class PlatformArea;
class QReplyTimeout;

class CourseWare;
class CourseWareStore;
class FileDownload;
class QXmlStreamAttributes;

// The teacher's courseware: the tree under courseWare(), its files mirrored in the teacher's
// folder of the data directory and downloaded one at a time.
class CourseWareApi : public QObject
{
    Q_OBJECT
public:
    explicit CourseWareApi(PlatMgr &client);
    ~CourseWareApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    // The root of the tree the last list built.
    CourseWare *courseWare();
    void get_my_courseware();
    // How long the courseware list or a courseware file may receive nothing before it is given up
    // (60 s); a transfer that keeps moving is never cut.
    void setCourseWareStallTimeout(std::chrono::milliseconds stall) { mCourseWareStallTimeout = stall; }
    // The pause before a courseware file that failed is tried again (5 s).
    void setCourseWareRetryDelay(std::chrono::milliseconds delay) { mCourseWareRetryDelay = delay; }

public Q_SLOTS:
    // Deletes every file of the teacher's courseware folder that the tree does not list.
    void cleanup_courseware_files();

Q_SIGNALS:
    void finished_parse_courseware();
    void error_parse_courseware();

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    void requestCourseWareList(const QUrl &listUrl, int redirects);
    void onGetMyCourseWareRequestFinished(QReplyTimeout *guard, int redirects);
    void parse_courseware(const QByteArray &xml);
    void readCourseWareUser(const QString &userName);
    void readCourseWareFile(const QXmlStreamAttributes &attributes);
    void enqueueCourseWare(CourseWare *node);
    void startCourseWareDownload();
    void startNextCourseWareDownload();
    // The queue's first node when `download` is its running download, else null.
    CourseWare *currentCourseWare(const FileDownload *download) const;
    void OnFinishedCourseWare(const FileDownload *download);

    const std::unique_ptr<CourseWareStore> mCourseWare;
    // Files of the tree waiting for their download; the first is the download under way.
    QList<CourseWare *> mCourseWareQueue;
    // Failed at their last try: they wait for the retry pause when they come first again.
    QSet<CourseWare *> mCourseWareFailed;
    bool mCourseWareRetryPending = false;
    std::chrono::milliseconds mCourseWareStallTimeout{60000};
    std::chrono::milliseconds mCourseWareRetryDelay{5000};
};
