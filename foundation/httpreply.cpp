/*
 * Carries one HTTP request over a socket of its own and presents the answer as a QNetworkReply.
 * The constructor queues start(), which connects; sendRequest() writes once the connection is up;
 * readIncoming() feeds the arriving bytes to mParser, has takeHeaders() publish the headers and
 * gathers the body in mBody, from which readData() serves the caller. The reply ends through
 * finishWhole() or finishWithError(), both of which set mDone before they emit. Slots may call
 * abort(), so readIncoming() looks at mDone again after its signals.
 */
#include "foundation/httpreply.h"

#include <QDebug>
#include <QMap>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstring>

namespace {

// Decides only whether a Location header becomes RedirectionTargetAttribute; following it is left
// to the caller. 304 is absent because it points to no other URL.
bool isRedirectAnswer(int status)
{
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 305 ||
           status == 307 || status == 308;
}

// Errors without a case of their own become UnknownNetworkError; the socket's text, passed along
// by onSocketError(), still tells them apart.
QNetworkReply::NetworkError socketErrorToReplyError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

HttpReply::HttpReply(QNetworkAccessManager *manager, QNetworkAccessManager::Operation operation,
                     const QNetworkRequest &request, const QByteArray &body)
    : QNetworkReply(manager), mJar(manager->cookieJar()), mOutgoing(body),
      mParser(operation == QNetworkAccessManager::HeadOperation)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    // read() works only on an open device. Unbuffered keeps QIODevice from holding a second copy
    // of the body, so mBody stays the one place to count against the read buffer bound.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Signals start coming once the caller has had the reply in hand, as with Qt's replies.
    QMetaObject::invokeMethod(this, &HttpReply::start, Qt::QueuedConnection);
}

HttpReply::~HttpReply()
{
    stopSocket();
}

QNetworkReply::NetworkError HttpReply::statusError(int status)
{
    switch (status) {
    case 400:
    case 418:
        return ProtocolInvalidOperationError;
    case 401:
        return AuthenticationRequiredError;
    case 403:
        return ContentAccessDenied;
    case 404:
        return ContentNotFoundError;
    case 405:
        return ContentOperationNotPermittedError;
    case 407:
        return ProxyAuthenticationRequiredError;
    case 409:
        return ContentConflictError;
    case 410:
        return ContentGoneError;
    case 500:
        return InternalServerError;
    case 501:
        return OperationNotImplementedError;
    case 503:
        return ServiceUnavailableError;
    default:
        // Reached only by statuses without a case above: 502 gives UnknownServerError, 429
        // UnknownContentError, and 200 or 302 NoError.
        if (status > 500)
            return UnknownServerError;
        return status >= 400 ? UnknownContentError : NoError;
    }
}

void HttpReply::start()
{
    // abort() may have ended the reply before this queued call ran.
    if (mDone)
        return;
    const QUrl target = url();
    const bool secure = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (target.host().isEmpty()) {
        finishWithError(HostNotFoundError,
                        QStringLiteral("No host in ") + target.toString(QUrl::RemoveUserInfo));
        return;
    }
    if (secure) {
        auto *tls = new QSslSocket(this);
        tls->setSslConfiguration(request().sslConfiguration());
        // Waits for encrypted, not connected: the request must not be written before the handshake
        // is through.
        connect(tls, &QSslSocket::encrypted, this, &HttpReply::sendRequest);
        // Told to the reply's listeners; nothing here ignores them, so the handshake fails.
        connect(tls, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError> &errors) {
                    for (const QSslError &e : errors)
                        qWarning().noquote() << QStringLiteral("TLS: ") + e.errorString();
                    Q_EMIT sslErrors(errors);
                });
        mSocket = tls;
    } else {
        mSocket = new QTcpSocket(this);
        connect(mSocket, &QAbstractSocket::connected, this, &HttpReply::sendRequest);
    }
    // A bound set before the socket existed is handed over here; later changes go through
    // setReadBufferSize().
    if (readBufferSize() > 0)
        mSocket->setReadBufferSize(readBufferSize());
    connect(mSocket, &QIODevice::readyRead, this, &HttpReply::readIncoming);
    // A closing server can be reported by both of these signals; whichever comes second finds
    // mDone set and does nothing.
    connect(mSocket, &QAbstractSocket::disconnected, this, &HttpReply::onConnectionEnded);
    connect(mSocket, &QAbstractSocket::errorOccurred, this, &HttpReply::onSocketError);
    const quint16 port = quint16(target.port(secure ? 443 : 80));
    if (secure)
        static_cast<QSslSocket *>(mSocket)->connectToHostEncrypted(target.host(), port);
    else
        mSocket->connectToHost(target.host(), port);
}

QByteArray HttpReply::requestHead() const
{
    const QUrl target = url();
    QByteArray method = "GET";
    if (operation() == QNetworkAccessManager::PostOperation)
        method = "POST";
    else if (operation() == QNetworkAccessManager::HeadOperation)
        method = "HEAD";
    QByteArray path = target.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    // A fragment is never sent, and a query that is present but empty still keeps its '?'.
    if (target.hasQuery())
        path += '?' + target.query(QUrl::FullyEncoded).toLatin1();

    const bool secure = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QByteArray host = target.host(QUrl::FullyEncoded).toLatin1();
    // A colon in the host means an IPv6 address, which needs brackets to keep it apart from the
    // port: ::1 on port 8080 becomes "[::1]:8080".
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = secure ? 443 : 80;
    if (target.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(target.port(defaultPort));

    QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
    const QNetworkRequest r = request();
    bool hasAgent = false;
    bool hasCookie = false;
    for (const QByteArray &name : r.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        // The framing and the connection are this reply's own.
        if (lower == "host" || lower == "connection" || lower == "content-length" ||
            lower == "transfer-encoding")
            continue;
        hasAgent = hasAgent || lower == "user-agent";
        hasCookie = hasCookie || lower == "cookie";
        head += name + ": " + r.rawHeader(name) + "\r\n";
    }
    if (!hasAgent)
        head += "User-Agent: Mozilla/5.0\r\n";
    const bool loadCookies =
        r.attribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic).toInt() ==
        QNetworkRequest::Automatic;
    // A Cookie header set on the request replaces the jar's cookies instead of joining them.
    // Otherwise a=1 and b=2 from the jar go out on one line as "a=1; b=2".
    if (!hasCookie && loadCookies && mJar) {
        QList<QByteArray> pairs;
        for (const QNetworkCookie &cookie : mJar->cookiesForUrl(target))
            pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        if (!pairs.isEmpty())
            head += "Cookie: " + pairs.join("; ") + "\r\n";
    }
    // An empty POST still announces a length of 0, so the server need not guess whether a body
    // follows.
    if (operation() == QNetworkAccessManager::PostOperation || !mOutgoing.isEmpty())
        head += "Content-Length: " + QByteArray::number(mOutgoing.size()) + "\r\n";
    // The connection serves a single answer, so its closing can mark the end of a body sent
    // without a length; onConnectionEnded() asks the parser about that.
    head += "Connection: close\r\n\r\n";
    return head;
}

void HttpReply::sendRequest()
{
    if (!mDone && mSocket)
        mSocket->write(requestHead() + mOutgoing);
}

void HttpReply::readIncoming()
{
    while (!mDone && mSocket && mSocket->bytesAvailable() > 0) {
        // With a read buffer bound, the rest waits in the connection until the body is read.
        const qint64 limit = readBufferSize();
        if (limit > 0 && mBody.size() >= limit && mSocket->state() == QAbstractSocket::ConnectedState)
            return;
        // The bound is a soft one: with a limit of 1000 and 400 bytes held, this asks for max(600,
        // 16384) = 16384 bytes, so mBody may grow past the limit, but small limits do not lead to
        // tiny reads.
        const QByteArray data = mSocket->read(limit > 0 ? qMax<qint64>(limit - mBody.size(), 16 * 1024)
                                                        : mSocket->bytesAvailable());
        QByteArray body;
        const bool wellFormed = mParser.feed(data, &body);
        // Headers come before any readyRead(), so that a slot reading the body already finds the
        // status and header fields set.
        if (mParser.headersDone() && !mHeadersTaken)
            takeHeaders();
        if (mDone)
            return;
        if (!body.isEmpty()) {
            mBody += body;
            mReceived += body.size();
            Q_EMIT readyRead();
            if (mDone)
                return;
            Q_EMIT downloadProgress(mReceived, mParser.contentLength());
            if (mDone)
                return;
        }
        // Checked after the body was handed on: bytes decoded ahead of the bad spot still reach
        // the caller before the error.
        if (!wellFormed) {
            finishWithError(ProtocolFailure,
                            QStringLiteral("Invalid answer from the server: ") + mParser.errorString());
            return;
        }
        if (mParser.isComplete()) {
            finishWhole();
            return;
        }
    }
}

void HttpReply::takeHeaders()
{
    mHeadersTaken = true;
    // Repeated fields are joined as Qt joins them: cookies a line each, the others with commas.
    QList<QByteArray> order;
    // Keyed by lower-case name, holding the spelling seen first; "order" keeps the sequence of
    // arrival, which the sorted map would lose.
    QMap<QByteArray, QPair<QByteArray, QByteArray>> fields;
    QList<QNetworkCookie> cookies;
    for (const auto &field : mParser.headers()) {
        const QByteArray lower = field.first.toLower();
        const bool cookie = lower == "set-cookie";
        if (cookie)
            cookies += QNetworkCookie::parseCookies(field.second);
        if (!fields.contains(lower)) {
            order << lower;
            fields.insert(lower, field);
        } else {
            // "Vary: a" followed by "vary: b" ends as "Vary: a, b". Cookies need the line break
            // because their expiry dates contain commas.
            fields[lower].second += (cookie ? "\n" : ", ") + field.second;
        }
    }
    for (const QByteArray &lower : qAsConst(order))
        setRawHeader(fields.value(lower).first, fields.value(lower).second);
    const int status = mParser.status();
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(mParser.reasonPhrase()));
    // The target is stored as the server sent it: a relative Location stays relative, and whoever
    // follows it must resolve it against url().
    if (isRedirectAnswer(status) && fields.contains("location")) {
        setAttribute(QNetworkRequest::RedirectionTargetAttribute,
                     QUrl::fromEncoded(fields.value("location").second, QUrl::TolerantMode));
    }
    const bool saveCookies =
        request()
            .attribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic)
            .toInt() == QNetworkRequest::Automatic;
    // Stored before metaDataChanged() is emitted, so a request sent from then on, such as the next
    // hop of a redirect, finds these cookies in the jar.
    if (saveCookies && mJar && !cookies.isEmpty())
        mJar->setCookiesFromUrl(cookies, url());
    Q_EMIT metaDataChanged();
}

void HttpReply::onConnectionEnded()
{
    if (mDone)
        return;
    // What arrived before the end is read first, whatever the read buffer bound.
    const qint64 limit = readBufferSize();
    // The base class setter is called by name to lift the bound for readIncoming() alone, without
    // touching the socket's own buffer size.
    QNetworkReply::setReadBufferSize(0);
    readIncoming();
    QNetworkReply::setReadBufferSize(limit);
    if (mDone)
        return;
    // The parser decides whether the answer may end here. If not, the reply fails even though part
    // of the body may already have been delivered.
    if (mParser.close())
        finishWhole();
    else
        finishWithError(RemoteHostClosedError,
                        mParser.headersDone()
                            ? QStringLiteral("Connection closed before the answer was complete")
                            : QStringLiteral("Connection closed"));
}

void HttpReply::onSocketError(QAbstractSocket::SocketError error)
{
    if (mDone)
        return;
    // A close by the server is no failure in itself: the remaining bytes are read and the parser
    // judges. Other errors end the reply at once.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onConnectionEnded();
        return;
    }
    finishWithError(socketErrorToReplyError(error), mSocket ? mSocket->errorString() : QString());
}

void HttpReply::finishWhole()
{
    // Set first, so that an abort() from a slot below cannot finish the reply a second time.
    mDone = true;
    stopSocket();
    // An error status such as 404 sets an error, yet mBody is kept and the error page can still be
    // read.
    const NetworkError error = statusError(mParser.status());
    if (error != NoError) {
        setError(error,
                 QStringLiteral("Error transferring %1 - server replied: %2")
                     .arg(url().toString(QUrl::RemoveUserInfo), QString::fromLatin1(mParser.reasonPhrase())));
    }
    setFinished(true);
    if (error != NoError)
        Q_EMIT errorOccurred(error);
    Q_EMIT readChannelFinished();
    Q_EMIT finished();
}

// Does nothing on a reply that has already ended. What is in mBody stays readable after the
// failure; abort() clears it beforehand.
void HttpReply::finishWithError(NetworkError error, const QString &text)
{
    if (mDone)
        return;
    mDone = true;
    stopSocket();
    setError(error, text);
    setFinished(true);
    Q_EMIT errorOccurred(error);
    Q_EMIT readChannelFinished();
    Q_EMIT finished();
}

void HttpReply::stopSocket()
{
    if (!mSocket)
        return;
    // Disconnected first, because aborting a connected socket emits disconnected(), which would
    // lead back into onConnectionEnded(). Deletion is deferred since this often runs inside one of
    // the socket's own signals.
    mSocket->disconnect(this);
    mSocket->abort();
    mSocket->deleteLater();
    mSocket = nullptr;
}

void HttpReply::abort()
{
    // Closed before the signals go out, so their slots see a reply that is no longer open. On a
    // finished reply this only closes it and drops the unread body.
    QNetworkReply::close();
    mBody.clear();
    finishWithError(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 HttpReply::bytesAvailable() const
{
    return mBody.size() + QNetworkReply::bytesAvailable();
}

void HttpReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    if (mSocket)
        mSocket->setReadBufferSize(size);
}

// Hands out at most what mBody holds: a request for 4096 bytes with 100 held returns 100. Further
// reading from the socket is queued, so readyRead() is not emitted in the middle of the caller's
// read.
qint64 HttpReply::readData(char *data, qint64 maxSize)
{
    // 0 means nothing yet, -1 that no more will come.
    if (mBody.isEmpty())
        return mDone ? -1 : 0;
    const int n = int(qMin<qint64>(maxSize, mBody.size()));
    std::memcpy(data, mBody.constData(), size_t(n));
    mBody.remove(0, n);
    // Reading made room: what waits in the connection may come now.
    if (!mDone && mSocket && mSocket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpReply::readIncoming, Qt::QueuedConnection);
    return n;
}
