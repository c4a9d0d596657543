#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QReplyTimeout;
class QUrl;

// The cloud client's way to the platform: the network manager of the session in use with its
// cookie jar, the sending of one request under a time-out and a size limit, redirects followed by
// hand, and the managers of ended sessions kept until their last reply is done. PlatMgr holds it;
// the managers are the client's children, so they outlive every request family.
class PlatformConnection
{
public:
    using ReplyHandler = std::function<void(QReplyTimeout *guard)>;

    PlatformConnection(QObject &owner, const QString &baseUrl);

    QNetworkAccessManager *manager() const { return mManager; }
    // A fresh manager, so that the next session starts with an empty cookie jar; the one replaced
    // still carries the replies of the session that ended and goes once the last has finished.
    void renewManager();

    // How long a request may take before its reply is aborted as a time-out (30 s).
    void setReplyTimeout(std::chrono::milliseconds timeout) { mReplyTimeout = timeout; }
    std::chrono::milliseconds replyTimeout() const { return mReplyTimeout; }
    // The largest reply body read (server.ini); past it a reply is aborted as failed.
    qint64 replyMaxBytes() const { return mReplyMaxBytes; }
    // True while the handler of an answer that came through a replaced manager runs.
    bool answerOfEndedSession() const { return mAnswerOfEndedSession; }

    // Sends one hop: a reply that redirects within RedirectRule sends the next hop (which takes
    // its cookies from the jar anew) and hands that one's guard on; the handler sees the last.
    QReplyTimeout *send(const QUrl &url, bool post, const QByteArray &form, ReplyHandler handler,
                        int redirects = 0);

private:
    QNetworkAccessManager *newManager();
    void onRequestFinished(QNetworkReply *reply);
    // Where a finished reply redirects to, when that is to be followed; empty otherwise.
    static QUrl redirectTarget(QReplyTimeout *guard, int redirects);
    // Runs a finished reply's handler, telling answerOfEndedSession() whose answer it is.
    void runReplyHandler(QReplyTimeout *guard, const ReplyHandler &handler);

    QObject &mOwner;
    const QString mBaseUrl;
    QNetworkAccessManager *mManager = nullptr;
    std::chrono::milliseconds mReplyTimeout{30000};
    qint64 mReplyMaxBytes = 0;
    bool mAnswerOfEndedSession = false;
};
