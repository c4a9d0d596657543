#pragma once

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <memory>

class HttpAcceptor;
class HttpRequestBody;
class QIODevice;

// One complete request as the server kit hands it to the request handler, and the way back to
// its connection. The request part never changes once handed over, so a handler thread reads it
// without locks; a reply may be sent from any thread and is carried over to the connection's
// thread (sent at once when it is given there). Only the first reply counts; a connection that is gone by
// then drops it.
class HttpSession
{
public:
    struct Request
    {
        QString method;
        // The request target as received, query included.
        QString url;
        // Header names in one spelling whatever the client's letter case (headerName()), as HTTP
        // reads them; a later header replaces an earlier one.
        QMap<QString, QString> headers;
        QSharedPointer<HttpRequestBody> body;
        QString peer;
    };

    HttpSession(Request request, HttpAcceptor *acceptor, quint64 connectionId);
    ~HttpSession();

    QString requestMethod() const { return mRequest.method; }
    QString requestUrl() const { return mRequest.url; }
    QString requestUrlPath() const { return urlPath(mRequest.url); }
    QMap<QString, QString> requestUrlQuery() const { return urlQuery(mRequest.url); }
    QMap<QString, QString> requestHeader() const { return mRequest.headers; }
    // The whole body in memory: only for a body whose size was checked first.
    QByteArray requestBody() const;
    // At most the first `bytes` of the body, whatever its size.
    QByteArray requestBodyHead(qint64 bytes) const;
    qint64 requestBodySize() const;
    // The body as a device at its first byte, for bodies too large to hold twice in memory.
    std::unique_ptr<QIODevice> openRequestBody() const;
    // The client's address, for log lines.
    QString peer() const { return mRequest.peer; }
    // The peer as the server counts it (HttpAcceptor::peerKey): the host behind the address.
    QString peerKey() const;
    // The client's own address without its port (HttpAcceptor::addressText).
    QString peerAddress() const;

    // The first reply answers the request: its body is let go then (a body on disk gives its room
    // back before the client hears the reply, so that the client's next upload finds it free);
    // read the body before replying.
    // The UTF-8 text as "text/plain;charset=UTF-8".
    void replyText(const QString &text, int status = 200);
    void replyBytes(const QByteArray &bytes, const QString &contentType, int status = 200);
    bool hasReplied() const { return mReplied.load(); }

    // A request target in absolute form ("http://host/path?query", which a server must accept)
    // as its origin form ("/path?query"); any other target as it stands.
    static QString originForm(const QString &target);
    // The target up to its first "?", a leading "//" made "/", one trailing "/" dropped, and the
    // escapes of "[", "]", "{", "}", "^" turned back into the characters; nothing else decoded.
    static QString urlPath(const QString &url);
    // The pieces after the "?" split at "&", each percent-decoded as UTF-8 and then split at its
    // first "=" unless that "=" leads; pieces without such "=" are dropped, later keys win.
    static QMap<QString, QString> urlQuery(const QString &url);
    // Every reply carries this head, with the status's own reason phrase.
    static QByteArray replyHead(int status, const QByteArray &contentType, qint64 contentLength);
    static QByteArray reasonPhrase(int status);
    // A header name as requests carry it here: each word capitalised, the rest in lower case
    // ("content-type" and "CONTENT-TYPE" are "Content-Type").
    static QString headerName(const QByteArray &name);

private:
    Request mRequest;
    // Outlives every session: the server waits for its handlers before it goes.
    HttpAcceptor *const mAcceptor;
    const quint64 mConnectionId;
    std::atomic_bool mReplied{false};
};
