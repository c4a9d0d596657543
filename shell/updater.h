#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class FileDownload;
class QNetworkAccessManager;
class QReplyTimeout;
class UpdaterCommandLine;

// The in-program update: asks the platform's version service whether a newer release exists,
// downloads the release file into an owner-only folder of the program's own, "<data>/update"
// (going on from a partial file of the same version that this run left), checks its MD5 against
// the announced one and hands it to the update installer, then ends the program. Window-less:
// the owner shows the question and the progress.
//
// The first updater of a run empties that folder: nothing an earlier run or anyone else left
// there is taken. A declined offer, a failed download and a run that ends without an update
// leave nothing; a release handed over stays for the installer until the next start.
//
// Nothing is started unless the whole file matches the announced digest and is a zip archive;
// a release that cannot be handed over keeps the program running and reports a failed download.
// The panel and the hub own one updater each and share the one release file, so while one of
// them downloads, the other neither checks nor downloads.
class ActiveRuns;
class OpenGate;

class Updater : public QObject
{
    Q_OBJECT
public:
    // 0 idle, 1 asking for the version address, 2 asking for the version record, 3 downloading.
    enum State { Idle = 0, AskingVersionUrl = 1, AskingVersion = 2, Downloading = 3 };

    // The hand-over to the installer waits while any of `runs` runs, and asks `gate` first.
    Updater(ActiveRuns &runs, OpenGate &gate, QObject *parent = nullptr);
    ~Updater() override;

    // The announced version's name, for the progress window.
    QString versionName() const { return mVersionName; }
    int versionCode() const { return mVersionCode; }
    int state() const { return mState; }
    // Where the release file lies (empty before the first download); a partial one lies beside
    // it under the same name + ".part".
    QString downloadPath() const { return mDownloadPath; }
    // The release installed here, as its version.ini says: code 0 and name "1.0" without one.
    struct Installed
    {
        int code = 0;
        QString name;
    };
    static Installed installed();
    // "<data>/update": where the release, its partial file and the info file lie.
    static QString releaseFolder();
    // "answer_update_info.ini" in the release folder: which version the release file there
    // belongs to.
    static QString infoFilePath();

    // Each check request is given up after this long (30 s).
    void setCheckTimeout(std::chrono::milliseconds timeout) { mCheckTimeout = timeout; }
    // The download is given up when no byte arrives for this long (60 s).
    void setStallTimeout(std::chrono::milliseconds stall) { mStallTimeout = stall; }
    void setCommandLine(std::unique_ptr<UpdaterCommandLine> commandLine);

    // Removes from the shared temporary folder what earlier releases of the program left there
    // (their release and its info file), this account's files only. The first updater of a run
    // calls it.
    static void removeEarlierReleases(const QString &tempDir);
    // Why the installation in appDir cannot be updated by this account ("" when it can): the
    // installer replaces files by renames in every folder of it, so each folder must be writable.
    static QString installationProblem(const QString &appDir);

public Q_SLOTS:
    // The version check; ignored unless idle and no updater downloads.
    void start();
    // Downloads the announced release, or installs at once a complete one already on disk.
    void download();
    // Cancels the download, keeping what arrived for the next attempt of this run.
    void stop();
    // The offer was declined: nothing of the release stays (unless a download runs).
    void discard();
    void OnRequestFinished(QNetworkReply *reply);
    void OnFinishDownloadFile();
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

Q_SIGNALS:
    void check_version_failed();
    void no_new_version();
    void new_version(QString version, QString desc);
    void download_progress(int progress);
    void download_failed();
    // The release is ready, but a card run is open: it is handed over once the last one goes,
    // never under a running question or test.
    void install_waits_for_run();

private:
    ActiveRuns &mRuns;
    OpenGate &mGate;
    QMetaObject::Connection mWaitingForRuns;
    // Makes the release folder (owner-only) and checks that it is this account's own; the
    // first call of a run for the folder empties it.
    static bool prepareReleaseFolder(QString *why);
    void get(const QString &url);
    void failCheck();
    // Ends a download that cannot go on: nothing of it stays, the next attempt starts from zero.
    void failDownload();
    // Removes the release file, its partial file and the info file.
    void removeReleaseFiles(bool infoFileToo);
    // Hands the verified release to the installer and ends the program; a release that cannot be
    // handed over keeps the program running and reports the failure.
    void install();
    static QString fileMd5(const QString &path);
    static bool isZipArchive(const QString &path);

    QNetworkAccessManager *mNetworkManager;
    int mState = Idle;
    // The running download, null when none.
    FileDownload *mDownload = nullptr;
    QString mDownloadPath;
    int mCurrentVersionCode = 0;
    QString mCurrentVersionName;
    QString mVersionUrl;
    // The announced version record.
    int mVersionCode = 0;
    QString mVersionName;
    QString mDesc;
    QString mUrl;
    QString mMd5;
    QString mCdnUrl;
    // The download failed for good: late progress is not shown.
    bool mFailed = false;
    // Bytes of the release already on disk when the download started.
    qint64 mResumeOffset = 0;

    QPointer<QReplyTimeout> mCheckGuard;
    std::chrono::milliseconds mCheckTimeout{30000};
    std::chrono::milliseconds mStallTimeout{60000};
    std::unique_ptr<UpdaterCommandLine> mCommandLine;
};
