#pragma once

#include "courseware/boardtask.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class FileDownload;
class QNetworkAccessManager;
class QNetworkReply;

// Keeps the class board of the current class on disk. Every refresh asks the board endpoint for
// the versions of the teacher part and of the honour roll, builds a whole new board in
// "<data>/orvix_tmp" (downloading what changed, one file at a time, taking what did not change
// from the old board), and swaps it in for "<data>/orvix" once every file is there; then
// orvix_updated(). A refresh runs at start() and every 60 seconds after it.
//
// It has a network manager of its own: the board needs no login and shares nothing with the
// cloud client.
class OrvixPlatMgr : public QObject
{
    Q_OBJECT
public:
    explicit OrvixPlatMgr(QObject *parent = nullptr);
    ~OrvixPlatMgr() override;

    QString groupId() const { return mGroupId; }
    // A refresh is running.
    bool isBusy() const { return mBusy; }

    // A request or download that receives nothing for this long fails (60 s).
    void setStallTimeout(std::chrono::milliseconds stall) { mStallTimeout = stall; }
    // Time between two passes over the files that failed (5 s).
    void setRetryInterval(std::chrono::milliseconds interval) { mRetryTimer.setInterval(interval); }

Q_SIGNALS:
    // A new board folder is in place.
    void orvix_updated();

public Q_SLOTS:
    // Holds the board of this class from now on: another class's board folder is removed at
    // once. Refreshes now and restarts the heartbeat.
    void start(const QString &groupId);
    void onTimeoutHeartbeat();
    void doNextTask();

private:
    void requestBoard();
    void onOrvixFinished(QNetworkReply *reply);
    void onTaskFinished(FileDownload *download, const BoardTask &task, bool ok);
    // Whether `version` differs from the board's version file `fileName`; a changed version is
    // written to the new board at once.
    bool checkVersion(const QString &version, const QString &fileName);
    void copyTeacher2Tmp();
    void copyRedflag2Tmp();
    void copyPartToTmp(const QString &versionFile, const QString &xmlFile, const QString &folder);
    // Where the task's file goes in the new board; empty when its name is refused.
    QString targetPath(const BoardTask &task) const;
    // Takes the task's file from the old board; false when it has to be downloaded.
    bool reuseLocalFile(const BoardTask &task, const QString &target);
    void startDownload(const BoardTask &task, const QString &target);
    // Queues what the file that arrived at `path` names.
    void handleTaskData(const QString &tag, const QString &path);
    void finishRefresh();
    // Forgets the running refresh: nothing it started reaches a later one.
    void dropRefresh();

    QNetworkAccessManager *mManager;
    QString mGroupId;
    QTimer mHeartbeat;
    QTimer mRetryTimer;
    QString mDataDir;
    QString mBoardDir;
    QString mTmpDir;
    QString mTmpRedflagDir;
    QString mTmpImgsDir;
    bool mBusy = false;
    QList<BoardTask> mPending;
    QList<BoardTask> mFailed;
    int mRetryCount = 0;
    std::chrono::milliseconds mStallTimeout{60000};
    // What is in flight now: the board request or one download.
    QPointer<QNetworkReply> mBoardReply;
    QPointer<FileDownload> mDownload;
};
