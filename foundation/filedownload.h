#pragma once

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QReplyTimeout;
class ReplyStallTimeout;

// Fetches one file. The body goes into a temporary file and is renamed onto the target only when
// it has arrived whole, in one step that replaces an older file: the target is always either the
// file it was or the complete new one. Redirects the manager leaves alone are followed here under
// RedirectRule, those the manager followed itself counting against the same bound. Only the body
// of a 2xx answer (or of a non-HTTP URL) is the file; an error page or a redirect's note is not.
//
// Set up, start(), then wait for finished(), which comes exactly once and never from inside
// start(). Delete the download later (deleteLater), not from its finished handler. Deleting it
// while it runs aborts the transfer and leaves the target as it was.
class FileDownload : public QObject
{
    Q_OBJECT
public:
    enum Failure {
        NoFailure,
        NetworkError,    // the request failed, or the server answered with an error status
        Stalled,         // nothing arrived for the stall time
        TimedOut,        // a request did not finish in time
        RedirectRefused, // a redirect against the rule, or too many
        Incomplete,      // the body ended short of its announced length or of the minimum size
        FileError,       // the temporary file could not be written or renamed onto the target
        ResumeRefused,   // a resumed download was answered with something other than the rest of the file
    };
    Q_ENUM(Failure)

    // The request names the first URL; its headers and attributes go with every redirect too.
    FileDownload(QNetworkAccessManager *manager, const QNetworkRequest &request, const QString &targetPath,
                 QObject *parent = nullptr);
    ~FileDownload() override;

    // Where the body is gathered (the target path + ".part" unless set); it should be on the
    // target's file system, so that the rename is a rename and not a copy.
    void setTemporaryPath(const QString &path) { mTemporaryPath = path; }
    // Gives up a request that receives nothing for this long; zero: never.
    void setStallTimeout(std::chrono::milliseconds stall) { mStallTimeout = stall; }
    // Gives up a request that has not finished in this long; zero: never. Each redirect is a new
    // request with a time of its own.
    void setTimeout(std::chrono::milliseconds timeout) { mTimeout = timeout; }
    // A body shorter than this fails as Incomplete: the file was cut off on its way.
    void setMinimumSize(qint64 bytes) { mMinimumSize = bytes; }
    // On failure the temporary file keeps what arrived, instead of being removed.
    void setKeepPartialOnFailure(bool keep) { mKeepPartial = keep; }
    // Goes on from what an earlier attempt left in the temporary file: its bytes stay and only the
    // rest is asked for, with "Range: bytes=<size>-". Only a 206 answer that starts where the file
    // ends is appended; any other answer with a body fails as ResumeRefused without a byte
    // written, so the file is never made of two different answers.
    void setResume(bool resume) { mResume = resume; }

    void start();

    QString targetPath() const { return mTargetPath; }
    QString temporaryPath() const { return mTemporaryPath; }
    // The URL asked last: after redirects, the one that gave the final answer.
    QUrl url() const { return mUrl; }
    Failure failure() const { return mFailure; }
    // The network layer's error of the last request (NoError when the failure lies elsewhere).
    QNetworkReply::NetworkError networkError() const { return mNetworkError; }
    // The HTTP status of the last answer; 0 when there was none.
    int httpStatus() const { return mHttpStatus; }
    // Why the download failed, in words for the log.
    QString errorString() const { return mErrorString; }
    // Body bytes written to the temporary file by this download.
    qint64 bytesReceived() const { return mReceived; }
    // Bytes an earlier attempt had left in the temporary file, kept by a resumed start(); 0 when
    // the download began from the first byte.
    qint64 resumedFrom() const { return mResumedFrom; }

Q_SIGNALS:
    // After each piece written; total is -1 while the size is unknown. Both count this answer's
    // body only: a resumed download adds resumedFrom() to either.
    void progress(qint64 received, qint64 total);
    // Before the request to the next URL goes out, whoever followed the redirect.
    void redirected(const QUrl &url);
    void finished(bool ok);

private:
    void send(const QUrl &url);
    // Writes what the reply holds of the body; false when the file failed or the answer does not
    // continue a resumed file.
    bool writeBody(QNetworkReply *reply);
    // Whether an answer with a body continues the file at resumedFrom().
    bool continuesFile(const QNetworkReply *reply) const;
    void onReadyRead();
    void onFinished();
    void fail(Failure failure, const QString &why);
    void commit();
    void finish();

    QNetworkAccessManager *mManager;
    QNetworkRequest mRequest;
    QString mTargetPath;
    QString mTemporaryPath;
    std::chrono::milliseconds mStallTimeout{0};
    std::chrono::milliseconds mTimeout{0};
    qint64 mMinimumSize = 0;
    bool mKeepPartial = false;
    bool mResume = false;

    QFile mFile;
    // From start() until finished().
    bool mRunning = false;
    // The running request and its guards (children of the reply).
    QPointer<QNetworkReply> mReply;
    ReplyStallTimeout *mStallGuard = nullptr;
    QReplyTimeout *mTimeoutGuard = nullptr;
    int mRedirects = 0;

    QUrl mUrl;
    Failure mFailure = NoFailure;
    QNetworkReply::NetworkError mNetworkError = QNetworkReply::NoError;
    int mHttpStatus = 0;
    QString mErrorString;
    qint64 mReceived = 0;
    qint64 mResumedFrom = 0;
};
