#pragma once

#include "platform/httpserverlimits.h"
#include "platform/httpsession.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>

#include <memory>

#include <http_parser.h>

class HttpAcceptor;
class HttpRequestBody;
class HttpSpool;

// One client connection of the server kit, on the kit's network thread, over its socket
// descriptor (non-blocking, watched by the acceptor's epoll set). Requests are parsed as they
// arrive; a complete one is handed to the acceptor (answered at once when it is quick, else on a
// handler thread), and nothing more is parsed or read from the connection until its reply is out,
// so that replies leave in request order (pipelining) and a client cannot pile up work. Quick
// replies to pipelined requests of one read leave together in one write. Requests of any method
// other than GET, POST, OPTIONS and PUT, garbled requests and requests past a bound end the
// connection at once.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    // Takes over `descriptor` and adds it to the epoll set `epoll` with `id` as its key.
    HttpConnection(int descriptor, const QString &peer, quint64 id, HttpAcceptor *acceptor, int epoll,
                   const HttpServerLimits &limits, std::shared_ptr<HttpSpool> spool = nullptr);
    ~HttpConnection() override;

    quint64 id() const { return mId; }
    // What epoll reported for the descriptor.
    void handleEvents(quint32 events);
    // Writes the reply of the request in flight and goes on with the next one.
    void sendReply(const QByteArray &message);
    void closeNow();
    // Between requests: nothing of a request read, none waiting for its reply, nothing to write.
    bool isIdle() const;
    qint64 lastTrafficMs() const { return mLastTrafficMs; }
    // A request of the connection is with a handler, its reply not yet out.
    bool isAwaitingReply() const { return mAwaitingReply; }
    // Closes the connection when its head deadline or its idle time-out has passed at `nowMs`
    // (on the clock of clockMs()). The acceptor calls it a few times a second: one timer for all
    // connections instead of timers restarted with every read and write.
    void checkDeadlines(qint64 nowMs);
    static qint64 clockMs();

Q_SIGNALS:
    void closed(quint64 id);

private:
    static int onMessageBegin(http_parser *parser);
    static int onUrl(http_parser *parser, const char *at, size_t length);
    static int onHeaderField(http_parser *parser, const char *at, size_t length);
    static int onHeaderValue(http_parser *parser, const char *at, size_t length);
    static int onHeadersComplete(http_parser *parser);
    static int onBody(http_parser *parser, const char *at, size_t length);
    static int onMessageComplete(http_parser *parser);
    static const http_parser_settings &parserSettings();

    // Takes the socket out of the epoll set and closes it, once.
    void releaseDescriptor();
    void readSocket();
    // Parses what came, handing over each complete request, until a request waits for a handler
    // thread (the rest is kept) or all is parsed.
    void parse(const char *data, qint64 length);
    void writeOut();
    // The events the descriptor is watched for, after what the connection waits for now.
    void watch();
    bool countHeaderBytes(size_t length);
    void storeHeader();
    void refuse(const QString &why);
    void noteTraffic();
    void onIdleTimeout();
    void onHeadDeadline();
    void onSlowBody(qint64 bytes, qint64 ms);
    void drain();

    int mDescriptor;
    const quint64 mId;
    HttpAcceptor *const mAcceptor;
    const int mEpoll;
    const HttpServerLimits mLimits;
    const std::shared_ptr<HttpSpool> mSpool;
    const QString mPeer;
    http_parser mParser;
    // The last byte in or out, and the first byte of the head being read (-1 while none is).
    qint64 mLastTrafficMs = 0;
    qint64 mHeadStartMs = -1;
    bool mHeadDone = false;
    // The window of the body's rate: when it began, and the body's bytes since.
    qint64 mBodyWindowStartMs = -1;
    qint64 mBodyWindowBytes = 0;

    // Bytes read but not yet parsed: what followed a request whose reply is still out.
    QByteArray mPending;
    // Replies not yet taken by the socket, from mOutSent on.
    QByteArray mOut;
    int mOutSent = 0;
    quint32 mWatched = 0;
    bool mAwaitingReply = false;
    bool mParsing = false;
    bool mKeepAlive = true;
    // The reply of a request that ends the connection is out or going: nothing more is parsed.
    bool mCloseWhenWritten = false;
    bool mClosing = false;
    // A refusal has gone out and the sending side is shut: what the client still sends is read
    // and dropped until it stops, the deadline passes or the bound is read, so that the refusal
    // is not lost to a reset.
    bool mDraining = false;
    qint64 mDrainUntilMs = 0;
    qint64 mDrainLeft = 0;
    bool mClosedSignalled = false;
    QString mRefusal;
    // What a refused request is answered before its connection closes; empty for none.
    QByteArray mRefusalReply;
    // The status of a refusal that has no reply of its own (400 unless set).
    int mRefusalStatus = 400;
    // The bound of the body being read, and what its refusal is answered with (empty: only the
    // server's own bound applies, and its refusal only closes).
    qint64 mBodyBound = 0;
    QByteArray mBoundReply;

    // The request being parsed.
    HttpSession::Request mRequest;
    QByteArray mUrl;
    QByteArray mField;
    QByteArray mValue;
    bool mInValue = false;
    qint64 mHeaderBytes = 0;
    QSharedPointer<HttpRequestBody> mBody;
};
