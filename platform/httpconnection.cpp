#include "platform/httpconnection.h"

#include "platform/httpacceptor.h"
#include "platform/httprequestbody.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Quick replies of pipelined requests are gathered up to this much before they are written and
// the rest of the requests parsed.
constexpr int kOutHighWaterBytes = 64 * 1024;

HttpConnection *connectionOf(http_parser *parser)
{
    return static_cast<HttpConnection *>(parser->data);
}

// How long, and how much, a refused client's bytes are read and dropped after its refusal; a
// client quiet for kDrainQuietMs has stopped sending, and is closed then.
constexpr qint64 kDrainMs = 2000;
constexpr qint64 kDrainQuietMs = 200;
constexpr qint64 kDrainBytes = 8 * 1024 * 1024;

// A refusal's reply: its status, a line of text, and the end of the connection.
QByteArray refusalReply(int status, const QByteArray &text, const QByteArray &extraHeaders = QByteArray())
{
    const QByteArray body = text + '\n';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpSession::reasonPhrase(status) +
           "\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
}

QByteArray noRoomReply()
{
    return QByteArrayLiteral(
        "HTTP/1.1 507 Insufficient Storage\r\nContent-Type: text/plain\r\nContent-Length: 21\r\n"
        "Connection: close\r\n\r\nno room for the body\n");
}

QByteArray tooLargeReply()
{
    return QByteArrayLiteral(
        "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain\r\nContent-Length: 18\r\n"
        "Connection: close\r\n\r\nbody is too large\n");
}

bool isServedMethod(unsigned method)
{
    return method == HTTP_GET || method == HTTP_POST || method == HTTP_OPTIONS || method == HTTP_PUT;
}

} // namespace

HttpConnection::HttpConnection(int descriptor, const QString &peer, quint64 id, HttpAcceptor *acceptor,
                               int epoll, const HttpServerLimits &limits, std::shared_ptr<HttpSpool> spool)
    : mDescriptor(descriptor), mId(id), mAcceptor(acceptor), mEpoll(epoll), mLimits(limits),
      mSpool(std::move(spool)), mPeer(peer)
{
    http_parser_init(&mParser, HTTP_REQUEST);
    mRefusalStatus = 400;
    mParser.data = this;
    noteTraffic();
    epoll_event event{};
    // A peer that ends its side is noticed also while its request waits for a handler thread.
    mWatched = EPOLLIN | EPOLLRDHUP;
    event.events = mWatched;
    event.data.u64 = mId;
    if (::epoll_ctl(mEpoll, EPOLL_CTL_ADD, mDescriptor, &event) != 0) {
        qWarning().noquote() << QStringLiteral("HTTP connection from %1 not served: %2")
                                    .arg(mPeer, QString::fromLocal8Bit(::strerror(errno)));
        mWatched = 0;
    }
}

HttpConnection::~HttpConnection()
{
    releaseDescriptor();
}

void HttpConnection::releaseDescriptor()
{
    if (mDescriptor < 0)
        return;
    ::epoll_ctl(mEpoll, EPOLL_CTL_DEL, mDescriptor, nullptr);
    ::close(mDescriptor);
    mDescriptor = -1;
}

const http_parser_settings &HttpConnection::parserSettings()
{
    static const http_parser_settings settings = []() {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_message_begin = &HttpConnection::onMessageBegin;
        s.on_url = &HttpConnection::onUrl;
        s.on_header_field = &HttpConnection::onHeaderField;
        s.on_header_value = &HttpConnection::onHeaderValue;
        s.on_headers_complete = &HttpConnection::onHeadersComplete;
        s.on_body = &HttpConnection::onBody;
        s.on_message_complete = &HttpConnection::onMessageComplete;
        return s;
    }();
    return settings;
}

void HttpConnection::handleEvents(quint32 events)
{
    if (mClosing)
        return;
    if (mDraining) {
        drain();
        return;
    }
    if (events & EPOLLERR) {
        closeNow();
        return;
    }
    if ((events & EPOLLOUT) && !mOut.isEmpty())
        writeOut();
    if (mClosing)
        return;
    if (mWatched & EPOLLIN) {
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP))
            readSocket();
    } else if (events & (EPOLLRDHUP | EPOLLHUP)) {
        // The peer has ended its side while its request waits or its replies are still going
        // out: nothing more can be asked on this connection.
        closeNow();
    }
}

void HttpConnection::readSocket()
{
    // One slice per readiness: a client that sends a lot cannot hold the thread from the others.
    QByteArray &buffer = mAcceptor->readBuffer();
    ssize_t got;
    do {
        got = ::read(mDescriptor, buffer.data(), size_t(buffer.size()));
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
        closeNow();
        return;
    }
    if (got < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            closeNow();
        return;
    }
    noteTraffic();
    parse(buffer.constData(), qint64(got));
    if (mClosing)
        return;
    writeOut();
}

void HttpConnection::parse(const char *data, qint64 length)
{
    mParsing = true;
    while (length > 0 && !mClosing && !mCloseWhenWritten) {
        // The head's clock starts with its first byte (blank lines before a request count too)
        // and nothing that follows restarts it.
        if (!mHeadDone && mHeadStartMs < 0)
            mHeadStartMs = clockMs();
        const size_t parsed = http_parser_execute(&mParser, &parserSettings(), data, size_t(length));
        const http_errno error = HTTP_PARSER_ERRNO(&mParser);
        if (error != HPE_OK && error != HPE_PAUSED) {
            mParsing = false;
            // The parser's own bound on a head (about 80 KiB with the line ends) is a head too
            // large as well, whichever of the two bounds it reached first.
            if (error == HPE_HEADER_OVERFLOW)
                mRefusalStatus = 431;
            refuse(mRefusal.isEmpty() ? QString::fromLatin1(http_errno_description(error)) : mRefusal);
            return;
        }
        if (error == HPE_OK)
            break;
        // The parser pauses after each complete request. A quick one is answered during the
        // hand-over and parsing goes on; else the rest waits for the reply.
        data += parsed;
        length -= qint64(parsed);
        mAcceptor->dispatch(mId, std::move(mRequest));
        mRequest = HttpSession::Request();
        // Replies that pile up wait to be written before more requests are parsed.
        if (mAwaitingReply || mOut.size() - mOutSent >= kOutHighWaterBytes) {
            if (!mClosing && length > 0)
                mPending = QByteArray(data, int(length));
            break;
        }
    }
    mParsing = false;
}

void HttpConnection::writeOut()
{
    for (;;) {
        while (!mOut.isEmpty()) {
            const ssize_t sent = ::send(mDescriptor, mOut.constData() + mOutSent,
                                        size_t(mOut.size() - mOutSent), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                closeNow();
                return;
            }
            noteTraffic();
            // What went is skipped, not cut off the front: a large reply is not moved for each write.
            mOutSent += int(sent);
            if (mOutSent == mOut.size()) {
                mOut.clear();
                mOutSent = 0;
            }
        }
        if (mOut.isEmpty() && mCloseWhenWritten) {
            closeNow();
            return;
        }
        // Parsing stopped for replies to go out, or for a reply that has come now: on with it.
        if (!mOut.isEmpty() || mAwaitingReply || mPending.isEmpty())
            break;
        const QByteArray rest = std::move(mPending);
        mPending.clear();
        parse(rest.constData(), rest.size());
        if (mClosing)
            return;
    }
    watch();
}

void HttpConnection::watch()
{
    if (mClosing)
        return;
    // Replies that the client does not take stop the reading of more requests.
    quint32 wanted = EPOLLRDHUP;
    if (!mOut.isEmpty())
        wanted |= EPOLLOUT;
    else if (!mAwaitingReply && !mCloseWhenWritten)
        wanted |= EPOLLIN;
    if (wanted == mWatched)
        return;
    epoll_event event{};
    event.events = wanted;
    event.data.u64 = mId;
    if (::epoll_ctl(mEpoll, EPOLL_CTL_MOD, mDescriptor, &event) != 0) {
        closeNow();
        return;
    }
    mWatched = wanted;
}

int HttpConnection::onMessageBegin(http_parser *parser)
{
    HttpConnection *self = connectionOf(parser);
    self->mRequest = HttpSession::Request();
    self->mRequest.peer = self->mPeer;
    self->mUrl.clear();
    self->mField.clear();
    self->mValue.clear();
    self->mInValue = false;
    self->mHeaderBytes = 0;
    self->mBody.reset();
    return 0;
}

bool HttpConnection::countHeaderBytes(size_t length)
{
    mHeaderBytes += qint64(length);
    if (mHeaderBytes <= mLimits.maxHeaderBytes)
        return true;
    mRefusal = QStringLiteral("request line and headers over %1 bytes").arg(mLimits.maxHeaderBytes);
    mRefusalStatus = 431;
    return false;
}

int HttpConnection::onUrl(http_parser *parser, const char *at, size_t length)
{
    HttpConnection *self = connectionOf(parser);
    if (!self->countHeaderBytes(length))
        return -1;
    self->mUrl.append(at, int(length));
    return 0;
}

void HttpConnection::storeHeader()
{
    if (!mField.isEmpty())
        mRequest.headers.insert(HttpSession::headerName(mField), QString::fromUtf8(mValue));
    mField.clear();
    mValue.clear();
    mInValue = false;
}

int HttpConnection::onHeaderField(http_parser *parser, const char *at, size_t length)
{
    HttpConnection *self = connectionOf(parser);
    if (!self->countHeaderBytes(length))
        return -1;
    if (self->mInValue)
        self->storeHeader();
    self->mField.append(at, int(length));
    return 0;
}

int HttpConnection::onHeaderValue(http_parser *parser, const char *at, size_t length)
{
    HttpConnection *self = connectionOf(parser);
    if (!self->countHeaderBytes(length))
        return -1;
    self->mInValue = true;
    self->mValue.append(at, int(length));
    return 0;
}

int HttpConnection::onHeadersComplete(http_parser *parser)
{
    HttpConnection *self = connectionOf(parser);
    self->storeHeader();
    self->mHeadDone = true;
    self->mHeadStartMs = -1;
    const char *method = http_method_str(http_method(parser->method));
    if (!isServedMethod(parser->method)) {
        self->mRefusal = QStringLiteral("method %1 dropped").arg(QString::fromLatin1(method));
        self->mRefusalStatus = 405;
        return -1;
    }
    self->mRequest.method = QString::fromLatin1(method);
    self->mRequest.url = HttpSession::originForm(QString::fromUtf8(self->mUrl));
    self->mKeepAlive = http_should_keep_alive(parser) != 0;
    // The bound of this request's body: the handler's for its kind (a form is read into memory
    // whole), within the server's.
    self->mBodyBound = self->mLimits.maxBodyBytes;
    const qint64 handlerBound = self->mAcceptor->bodyBoundFor(self->mRequest);
    if (handlerBound >= 0 && handlerBound < self->mBodyBound)
        self->mBodyBound = handlerBound;
    self->mBoundReply = tooLargeReply();
    // Without a Content-Length the parser reports the largest value; the body callback then
    // counts what really comes (a chunked body).
    if (parser->content_length != ULLONG_MAX && parser->content_length > quint64(self->mBodyBound)) {
        self->mRefusal = QStringLiteral("body of %1 bytes over the bound of %2")
                             .arg(parser->content_length)
                             .arg(self->mBodyBound);
        self->mRefusalReply = self->mBoundReply;
        return -1;
    }
    self->mBody = QSharedPointer<HttpRequestBody>::create(HttpRequestBody::kDefaultSpillBytes, self->mSpool);
    self->mBodyWindowStartMs = clockMs();
    self->mBodyWindowBytes = 0;
    // A body that will wait on disk is measured against the disk's room before its first byte.
    if (parser->content_length != ULLONG_MAX && !self->mBody->expect(qint64(parser->content_length))) {
        self->mRefusal = self->mBody->error();
        self->mRefusalReply = noRoomReply();
        return -1;
    }
    // A client that waits to be asked for its body (curl, the JDK, Node with Expect) is asked at
    // once: the body is within its bounds.
    if (self->mRequest.headers.value(QStringLiteral("Expect")).compare(QLatin1String("100-continue"),
                                                                       Qt::CaseInsensitive) == 0 &&
        self->mOut.size() == self->mOutSent && self->mDescriptor >= 0) {
        static const QByteArray goOn = QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n");
        (void)::send(self->mDescriptor, goOn.constData(), size_t(goOn.size()), MSG_NOSIGNAL);
    }
    return 0;
}

int HttpConnection::onBody(http_parser *parser, const char *at, size_t length)
{
    HttpConnection *self = connectionOf(parser);
    if (self->mBody->size() + qint64(length) > self->mBodyBound) {
        self->mRefusal = QStringLiteral("body over the bound of %1 bytes").arg(self->mBodyBound);
        self->mRefusalReply = self->mBoundReply;
        return -1;
    }
    self->mBodyWindowBytes += qint64(length);
    if (!self->mBody->append(at, qint64(length))) {
        self->mRefusal = self->mBody->error();
        self->mRefusalReply = noRoomReply();
        return -1;
    }
    return 0;
}

int HttpConnection::onMessageComplete(http_parser *parser)
{
    HttpConnection *self = connectionOf(parser);
    if (!self->mBody->finish()) {
        self->mRefusal = QStringLiteral("the body could not be stored");
        return -1;
    }
    // A request to switch protocols is answered like any other, and then the connection ends:
    // what follows it is not HTTP.
    if (parser->upgrade)
        self->mKeepAlive = false;
    self->mRequest.body = self->mBody;
    self->mBody.reset();
    self->mHeadDone = false;
    self->mBodyWindowStartMs = -1;
    self->mAwaitingReply = true;
    // Handed over once the parser has returned: a quick handler's reply goes on with the next
    // request, which the parser must not be in the middle of.
    http_parser_pause(parser, 1);
    return 0;
}

void HttpConnection::sendReply(const QByteArray &message)
{
    if (mClosing || !mAwaitingReply)
        return;
    mOut += message;
    mAwaitingReply = false;
    if (mKeepAlive)
        http_parser_pause(&mParser, 0);
    else
        mCloseWhenWritten = true;
    // A quick reply: the parse loop goes on and writes what it answered once it has parsed all.
    if (mParsing)
        return;
    // A reply from a handler thread goes out at once, then the requests that followed are parsed.
    writeOut();
}

void HttpConnection::refuse(const QString &why)
{
    // The replies to the requests before the refused one still go, as far as the socket takes
    // them now. The refused one is told why by its status: 413 or 507 for a body, 431 for a head
    // too large, 405 for a method not served, 400 for what is no HTTP request.
    if (mRefusalReply.isEmpty())
        mRefusalReply = refusalReply(mRefusalStatus, mRefusalStatus == 405 ? "method not allowed"
                                                     : mRefusalStatus == 431 ? "request head too large"
                                                                             : "bad request",
                                     mRefusalStatus == 405 ? "Allow: GET, POST, OPTIONS\r\n" : QByteArray());
    // Logged first: the line is there once the client has the reply.
    qWarning().noquote() << QStringLiteral("HTTP request from %1 refused: %2").arg(mPeer, why);
    if (mOut.size() == mOutSent && !mAwaitingReply) {
        mOut = mRefusalReply;
        mOutSent = 0;
    }
    if (!mOut.isEmpty() && mDescriptor >= 0)
        (void)::send(mDescriptor, mOut.constData() + mOutSent, size_t(mOut.size() - mOutSent), MSG_NOSIGNAL);
    if (mDescriptor < 0) {
        closeNow();
        return;
    }
    // Closing with the client's bytes unread would reset the connection, and the reply with it.
    ::shutdown(mDescriptor, SHUT_WR);
    mBody.reset();
    mPending.clear();
    mOut.clear();
    mOutSent = 0;
    mDraining = true;
    noteTraffic();
    mDrainUntilMs = clockMs() + kDrainMs;
    mDrainLeft = kDrainBytes;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = mId;
    if (::epoll_ctl(mEpoll, EPOLL_CTL_MOD, mDescriptor, &event) != 0)
        closeNow();
    else
        mWatched = event.events;
}

void HttpConnection::drain()
{
    QByteArray &buffer = mAcceptor->readBuffer();
    ssize_t got;
    do {
        got = ::read(mDescriptor, buffer.data(), size_t(buffer.size()));
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    mDrainLeft -= qMax<qint64>(0, got);
    noteTraffic();
    if (got <= 0 || mDrainLeft <= 0)
        closeNow();
}

qint64 HttpConnection::clockMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void HttpConnection::noteTraffic()
{
    mLastTrafficMs = clockMs();
}

void HttpConnection::checkDeadlines(qint64 nowMs)
{
    if (mClosing)
        return;
    if (mDraining) {
        if (nowMs >= mDrainUntilMs || nowMs - mLastTrafficMs >= kDrainQuietMs)
            closeNow();
        return;
    }
    if (mHeadStartMs >= 0 && nowMs - mHeadStartMs >= mLimits.headDeadlineMs) {
        onHeadDeadline();
        return;
    }
    if (mBodyWindowStartMs >= 0 && nowMs - mBodyWindowStartMs >= mLimits.bodyRateWindowMs) {
        const qint64 ms = nowMs - mBodyWindowStartMs;
        if (mBodyWindowBytes * 1000 < mLimits.minBodyBytesPerSecond * ms) {
            onSlowBody(mBodyWindowBytes, ms);
            return;
        }
        mBodyWindowStartMs = nowMs;
        mBodyWindowBytes = 0;
    }
    if (nowMs - mLastTrafficMs >= mLimits.idleTimeoutMs)
        onIdleTimeout();
}

void HttpConnection::onIdleTimeout()
{
    qDebug().noquote() << QStringLiteral("HTTP connection from %1 closed after %2 ms without traffic")
                              .arg(mPeer)
                              .arg(mLimits.idleTimeoutMs);
    closeNow();
}

void HttpConnection::onSlowBody(qint64 bytes, qint64 ms)
{
    qDebug().noquote() << QStringLiteral(
                              "HTTP connection from %1 closed: its body came at %2 bytes in %3 ms, "
                              "under %4 bytes a second")
                              .arg(mPeer)
                              .arg(bytes)
                              .arg(ms)
                              .arg(mLimits.minBodyBytesPerSecond);
    closeNow();
}

void HttpConnection::onHeadDeadline()
{
    qDebug().noquote() << QStringLiteral("HTTP connection from %1 closed: its request head was not in "
                                         "within %2 ms")
                              .arg(mPeer)
                              .arg(mLimits.headDeadlineMs);
    closeNow();
}

bool HttpConnection::isIdle() const
{
    return !mClosing && !mAwaitingReply && !mHeadDone && mHeadStartMs < 0 && mOut.size() == mOutSent &&
           mPending.isEmpty();
}

void HttpConnection::closeNow()
{
    mClosing = true;
    releaseDescriptor();
    // A body still coming is dropped now (its spool file with it), not when the object goes.
    mBody.reset();
    mPending.clear();
    mPending.squeeze();
    if (!mClosedSignalled) {
        mClosedSignalled = true;
        Q_EMIT closed(mId);
    }
}
