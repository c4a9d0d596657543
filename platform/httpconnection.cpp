#include "platform/httpconnection.h"

#include "platform/httpacceptor.h"
#include "platform/httprequestbody.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>

#include <ctime>

namespace {

// Read in slices, and let the socket hold no more than this while a request is in flight, so a
// client that sends faster than its requests are handled is slowed by TCP itself.
constexpr qint64 kReadSliceBytes = 64 * 1024;

HttpConnection *connectionOf(http_parser *parser)
{
    return static_cast<HttpConnection *>(parser->data);
}

bool isServedMethod(unsigned method)
{
    return method == HTTP_GET || method == HTTP_POST || method == HTTP_OPTIONS || method == HTTP_PUT;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, quint64 id, HttpAcceptor *acceptor,
                               const HttpServerLimits &limits)
    : mSocket(socket), mId(id), mAcceptor(acceptor), mLimits(limits),
      mPeer(socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort()))
{
    mSocket->setParent(this);
    mSocket->setReadBufferSize(kReadSliceBytes);
    http_parser_init(&mParser, HTTP_REQUEST);
    mParser.data = this;

    connect(mSocket, &QTcpSocket::readyRead, this, [this]() {
        noteTraffic();
        readMore();
    });
    connect(mSocket, &QTcpSocket::bytesWritten, this, &HttpConnection::noteTraffic);
    connect(mSocket, &QTcpSocket::disconnected, this, &HttpConnection::closeNow);
    noteTraffic();
}

HttpConnection::~HttpConnection() = default;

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

void HttpConnection::readMore()
{
    // A quick request is answered while it is dispatched from the loop below, and that answer
    // comes back here: the loop goes on with the next request instead.
    if (mReading)
        return;
    mReading = true;
    while (!mAwaitingReply && !mClosing) {
        if (mPending.isEmpty()) {
            // Sized to what has come: a request of a few hundred bytes costs no 64 KiB buffer.
            const qint64 available = mSocket->bytesAvailable();
            if (available <= 0)
                break;
            mPending = mSocket->read(qMin(available, kReadSliceBytes));
        }
        if (mPending.isEmpty())
            break;
        const QByteArray slice = mPending;
        mPending.clear();
        if (!feed(slice.constData(), slice.size()))
            break;
        // The parser pauses after each request: the rest of the slice waits for its reply.
        if (mRequestComplete) {
            mRequestComplete = false;
            mAcceptor->dispatch(mId, std::move(mRequest));
            mRequest = HttpSession::Request();
        }
    }
    mReading = false;
}

bool HttpConnection::feed(const char *data, qint64 length)
{
    // The head's clock starts with its first byte (blank lines before a request count too) and
    // nothing that follows restarts it.
    if (!mHeadDone && mHeadStartMs < 0 && length > 0)
        mHeadStartMs = clockMs();
    const size_t parsed = http_parser_execute(&mParser, &parserSettings(), data, size_t(length));
    const http_errno error = HTTP_PARSER_ERRNO(&mParser);
    if (error == HPE_PAUSED) {
        mPending = QByteArray(data + parsed, int(length - qint64(parsed)));
        return true;
    }
    if (error != HPE_OK) {
        refuse(mRefusal.isEmpty() ? QString::fromLatin1(http_errno_description(error)) : mRefusal);
        return false;
    }
    return true;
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
        mRequest.headers.insert(QString::fromUtf8(mField), QString::fromUtf8(mValue));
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
        return -1;
    }
    // Without a Content-Length the parser reports the largest value; the body callback then
    // counts what really comes (a chunked body).
    if (parser->content_length != ULLONG_MAX &&
        parser->content_length > quint64(self->mLimits.maxBodyBytes)) {
        self->mRefusal = QStringLiteral("body of %1 bytes over the bound of %2")
                             .arg(parser->content_length)
                             .arg(self->mLimits.maxBodyBytes);
        return -1;
    }
    self->mRequest.method = QString::fromLatin1(method);
    self->mRequest.url = QString::fromUtf8(self->mUrl);
    self->mKeepAlive = http_should_keep_alive(parser) != 0;
    self->mBody = QSharedPointer<HttpRequestBody>::create();
    return 0;
}

int HttpConnection::onBody(http_parser *parser, const char *at, size_t length)
{
    HttpConnection *self = connectionOf(parser);
    if (self->mBody->size() + qint64(length) > self->mLimits.maxBodyBytes) {
        self->mRefusal = QStringLiteral("body over the bound of %1 bytes").arg(self->mLimits.maxBodyBytes);
        return -1;
    }
    if (!self->mBody->append(at, qint64(length))) {
        self->mRefusal = QStringLiteral("the body could not be stored");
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
    self->mAwaitingReply = true;
    // Handed over once the parser has returned: a quick handler's reply goes on with the next
    // request, which the parser must not be in the middle of.
    self->mRequestComplete = true;
    http_parser_pause(parser, 1);
    return 0;
}

void HttpConnection::sendReply(const QByteArray &message)
{
    if (mClosing || !mAwaitingReply)
        return;
    mSocket->write(message);
    // Out now rather than on the next turn of the event loop.
    mSocket->flush();
    mAwaitingReply = false;
    noteTraffic();
    if (!mKeepAlive) {
        mClosing = true;
        mSocket->disconnectFromHost();
        return;
    }
    http_parser_pause(&mParser, 0);
    readMore();
}

void HttpConnection::refuse(const QString &why)
{
    qWarning().noquote() << QStringLiteral("HTTP request from %1 refused: %2").arg(mPeer, why);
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
    if (mHeadStartMs >= 0 && nowMs - mHeadStartMs >= mLimits.headDeadlineMs)
        onHeadDeadline();
    else if (nowMs - mLastTrafficMs >= mLimits.idleTimeoutMs)
        onIdleTimeout();
}

void HttpConnection::onIdleTimeout()
{
    qDebug().noquote() << QStringLiteral("HTTP connection from %1 closed after %2 ms without traffic")
                              .arg(mPeer)
                              .arg(mLimits.idleTimeoutMs);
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

void HttpConnection::closeNow()
{
    mClosing = true;
    if (mSocket->state() != QAbstractSocket::UnconnectedState)
        mSocket->abort();
    if (!mClosedSignalled) {
        mClosedSignalled = true;
        Q_EMIT closed(mId);
    }
}
