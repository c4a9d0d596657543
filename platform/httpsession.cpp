/*
 * Carries a parsed request to its handler and turns the answer into the bytes of an HTTP/1.1
 * reply. replyText() ends in replyBytes(), which lets the first caller through, drops the body,
 * puts the head before the bytes and passes the message to the acceptor on the acceptor's thread,
 * under the connection's id. The static helpers work on their arguments alone, so they need no
 * session.
 */
#include "platform/httpsession.h"

#include "platform/httpacceptor.h"
#include "platform/httprequestbody.h"

#include <QDebug>
#include <QHostAddress>
#include <QIODevice>
#include <QMetaObject>
#include <QThread>

HttpSession::HttpSession(Request request, HttpAcceptor *acceptor, quint64 connectionId)
    : mRequest(std::move(request)), mAcceptor(acceptor), mConnectionId(connectionId)
{
}

HttpSession::~HttpSession() = default;

QString HttpSession::peerAddress() const
{
    // "address:port", the port last whatever the address.
    const int colon = mRequest.peer.lastIndexOf(QLatin1Char(':'));
    // Cutting at the last colon keeps an IPv6 address whole: "::1:5000" gives "::1". Without a
    // colon past the first character the entire text is taken as the address.
    return HttpAcceptor::addressText(QHostAddress(colon > 0 ? mRequest.peer.left(colon) : mRequest.peer));
}

QString HttpSession::peerKey() const
{
    return HttpAcceptor::peerKey(QHostAddress(peerAddress()));
}

QString HttpSession::originForm(const QString &target)
{
    const int scheme = target.indexOf(QLatin1String("://"));
    if (scheme <= 0 || target.startsWith(QLatin1Char('/')))
        return target;
    const QString name = target.left(scheme);
    if (name.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
        name.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return target;
    // The authority ends at the first "/", "?" or "#" after the scheme.
    const int authority = scheme + 3;
    int end = authority;
    while (end < target.size() && target.at(end) != QLatin1Char('/') && target.at(end) != QLatin1Char('?') &&
           target.at(end) != QLatin1Char('#'))
        ++end;
    const QString rest = target.mid(end);
    return rest.startsWith(QLatin1Char('/')) ? rest : QLatin1Char('/') + rest;
}

QByteArray HttpSession::requestBody() const
{
    // Empty for a request without a body, and also after the first reply, which resets the
    // pointer.
    return mRequest.body ? mRequest.body->readAll() : QByteArray();
}

QByteArray HttpSession::requestBodyHead(qint64 bytes) const
{
    return mRequest.body ? mRequest.body->head(bytes) : QByteArray();
}

qint64 HttpSession::requestBodySize() const
{
    return mRequest.body ? mRequest.body->size() : 0;
}

std::unique_ptr<QIODevice> HttpSession::openRequestBody() const
{
    if (!mRequest.body)
        return nullptr;
    return mRequest.body->open();
}

void HttpSession::replyText(const QString &text, int status)
{
    // Encoded first, so that the length in the head counts bytes and not characters: "é" counts 2.
    replyBytes(text.toUtf8(), QStringLiteral("text/plain;charset=UTF-8"), status);
}

void HttpSession::replyBytes(const QByteArray &bytes, const QString &contentType, int status)
{
    // Test and set in one atomic step, so of two threads replying together just one goes on.
    if (mReplied.exchange(true)) {
        qWarning().noquote() << QStringLiteral("HTTP reply ignored: the request was already answered:")
                             << mRequest.url;
        return;
    }
    mRequest.body.reset();
    QByteArray message = replyHead(status, contentType.toUtf8(), bytes.size());
    message += bytes;
    // Copied to locals because the queued call may run after this session is gone; the lambda must
    // not capture this.
    HttpAcceptor *acceptor = mAcceptor;
    const quint64 id = mConnectionId;
    // A quick request is handled on the network thread itself: its reply goes out at once.
    if (QThread::currentThread() == acceptor->thread()) {
        acceptor->deliverReply(id, message);
        return;
    }
    QMetaObject::invokeMethod(
        acceptor, [acceptor, id, message]() { acceptor->deliverReply(id, message); }, Qt::QueuedConnection);
}

QString HttpSession::urlPath(const QString &url)
{
    // Without a "?" indexOf() gives -1, and left(-1) is the whole string.
    QString path = url.left(url.indexOf(QLatin1Char('?')));
    if (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    // Comes after the "//" step, so both "/" and "//" end as an empty path.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path.replace(QLatin1String("%5B"), QLatin1String("["));
    path.replace(QLatin1String("%5D"), QLatin1String("]"));
    path.replace(QLatin1String("%7B"), QLatin1String("{"));
    path.replace(QLatin1String("%7D"), QLatin1String("}"));
    path.replace(QLatin1String("%5E"), QLatin1String("^"));
    return path;
}

QMap<QString, QString> HttpSession::urlQuery(const QString &url)
{
    QMap<QString, QString> query;
    const int mark = url.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return query;
    const QStringList pieces = url.mid(mark + 1).split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        // Decoded after the split at "&", so an escaped one stays in its value: "a=1%262" gives
        // "1&2" for "a".
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(piece.toUtf8()));
        const int equals = decoded.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        query.insert(decoded.left(equals), decoded.mid(equals + 1));
    }
    return query;
}

QByteArray HttpSession::replyHead(int status, const QByteArray &contentType, qint64 contentLength)
{
    // Ends with the empty line that closes the head, so the body must follow directly; its length
    // tells a client on a kept-open connection where the reply ends.
    return QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reasonPhrase(status) +
           QByteArrayLiteral("\r\nContent-Type: ") + contentType +
           QByteArrayLiteral("\r\nContent-Length: ") + QByteArray::number(contentLength) +
           QByteArrayLiteral("\r\nAccess-Control-Allow-Origin: *\r\n"
                             "Access-Control-Allow-Headers: Content-Type,X-Requested-With\r\n\r\n");
}

QByteArray HttpSession::reasonPhrase(int status)
{
    switch (status) {
    case 100: return QByteArrayLiteral("Continue");
    case 200: return QByteArrayLiteral("OK");
    case 204: return QByteArrayLiteral("No Content");
    case 400: return QByteArrayLiteral("Bad Request");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 409: return QByteArrayLiteral("Conflict");
    case 413: return QByteArrayLiteral("Payload Too Large");
    case 415: return QByteArrayLiteral("Unsupported Media Type");
    case 417: return QByteArrayLiteral("Expectation Failed");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    case 500: return QByteArrayLiteral("Internal Server Error");
    case 503: return QByteArrayLiteral("Service Unavailable");
    case 507: return QByteArrayLiteral("Insufficient Storage");
    // Codes not listed still get a phrase: 206 reads "OK", 502 reads "Error".
    default: return status < 400 ? QByteArrayLiteral("OK") : QByteArrayLiteral("Error");
    }
}

QString HttpSession::headerName(const QByteArray &name)
{
    QByteArray spelled = name.toLower();
    for (int i = 0; i < spelled.size(); ++i) {
        // The test for i == 0 comes first, as at(i - 1) would read before the start. Lookups must
        // use the resulting spelling: "ETag" becomes "Etag".
        if ((i == 0 || spelled.at(i - 1) == '-') && spelled.at(i) >= 'a' && spelled.at(i) <= 'z')
            spelled[i] = char(spelled.at(i) - 'a' + 'A');
    }
    return QString::fromLatin1(spelled);
}
