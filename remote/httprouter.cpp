/*
 * Answers the phone's HTTP requests from two route tables, with the exam folder behind GET paths
 * that no route claims and the upload store behind multipart POSTs. The constructor sets the
 * configured bounds on the server and gives it the hooks that lead back here. handleRequest()
 * notes that the peer was heard and splits by method; a routed command passes the gate, then its
 * handler fills the reply, and an empty reply becomes an echo of the request. The tables are read
 * without a lock, so they must be complete before listen().
 */
#include "remote/httprouter.h"

#include "foundation/pathguard.h"
#include "foundation/peerdiskbudget.h"
#include "foundation/serverconfig.h"
#include "platform/httprequestbody.h"
#include "platform/httpserver.h"
#include "platform/httpsession.h"

#include <QDebug>

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <climits>
#include <utility>

namespace {

// The status a route's handler chose for its reply (on the handler's own thread), 0 for none.
thread_local int tReplyStatus = 0;

QString listenResultText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Text that is no whole number, zero and negative values all end in the built-in default with a
// warning: "20MB" leaves ok false, so the fallback is used rather than a bound of 0.
qint64 configuredMaxBodyBytes()
{
    bool ok = false;
    const qint64 bytes = ServerConfig::value(ServerConfig::kPhoneMaxBodyBytes).toLongLong(&ok);
    if (ok && bytes > 0)
        return bytes;
    qWarning().noquote() << QStringLiteral("server.ini %1 is no byte count; using %2")
                                .arg(QLatin1String(ServerConfig::kPhoneMaxBodyBytes.name),
                                     QLatin1String(ServerConfig::kPhoneMaxBodyBytes.fallback));
    // The fallback text is parsed without a check, so it must stay a plain decimal number:
    // toLongLong() gives 0 for anything else.
    return QByteArray(ServerConfig::kPhoneMaxBodyBytes.fallback).toLongLong();
}

} // namespace

// A reference to the store's constant, not a copy: it can be used whichever of the two source
// files is initialised first, and the two names cannot drift apart.
const QLatin1String &HttpRouter::kPhoneOwner = UploadStore::kPhoneOwner;

// Drops one trailing slash, so that root + "/exam" has a single one: "/data/" becomes "/data",
// while "/" alone stays. The store is built from the trimmed value, which needs mRoot declared
// before mUploads.
HttpRouter::HttpRouter(const QString &root)
    : mRoot(root.size() > 1 && root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root), mUploads(mRoot),
      mServer(std::make_unique<HttpServer>(kHandlerThreads))
{
    // Read, changed and written back whole, so the limits not named here keep the server's own
    // values.
    HttpServerLimits limits = mServer->limits();
    limits.maxBodyBytes = configuredMaxBodyBytes();
    // The setting is 64 bits wide and the limit an int: a larger number is capped at INT_MAX,
    // where a bare cast could turn 4294967296 into 0.
    limits.maxConnectionsPerPeer =
        int(qMin<qint64>(ServerConfig::positiveNumber(ServerConfig::kPhoneMaxConnectionsPerPeer), INT_MAX));
    limits.maxConnections =
        int(qMin<qint64>(ServerConfig::positiveNumber(ServerConfig::kPhoneMaxConnections), INT_MAX));
    mServer->setLimits(limits);
    // A form is read into memory whole: one past its bound is refused as soon as its head says
    // so, not spooled first.
    mServer->setBodyBound([this](const HttpSession::Request &head) -> qint64 {
        // Must pick the same requests that handlePost() reads as forms: a registered path and no
        // multipart Content-Type. Uploads and unknown paths get -1 instead of the form bound, as
        // handlePost() never reads their bodies whole.
        const bool form = head.method == QLatin1String("POST") &&
                          mPostRoutes.contains(HttpSession::urlPath(head.url)) &&
                          !head.headers.value(QStringLiteral("Content-Type"))
                               .contains(QLatin1String("multipart/form-data"));
        return form ? kMaxFormBodyBytes : -1;
    });
    mServer->setRequestHandler([this](HttpSession &session) { handleRequest(session); },
                               [this](const HttpSession::Request &request) { return isQuick(request); });
}

// Defined here, where HttpServer is a complete type; the unique_ptr cannot delete it from the
// header's forward declaration.
HttpRouter::~HttpRouter() = default;

void HttpRouter::addGetRoute(const QString &path, RouteHandler handler)
{
    mGetRoutes.insert(path, std::move(handler));
    // A path registered again as a plain route must lose its quick mark, or its new handler, which
    // may wait, would run on the network thread.
    mQuickGetRoutes.remove(path);
}

void HttpRouter::addQuickGetRoute(const QString &path, RouteHandler handler)
{
    // Goes first, because it clears the path's quick mark; the mark set before it would be lost.
    addGetRoute(path, std::move(handler));
    mQuickGetRoutes.insert(path);
}

// The cheap tests come first: with no quick route registered, the URL is not parsed at all. A GET
// with a body still counts as quick while that body is held in memory.
bool HttpRouter::isQuick(const HttpSession::Request &request) const
{
    // A body spooled to a file is read for its echo: that waits for the disk.
    return !mQuickGetRoutes.isEmpty() && request.method == QLatin1String("GET") &&
           (!request.body || !request.body->isSpilled()) &&
           mQuickGetRoutes.contains(HttpSession::urlPath(request.url));
}

// The slash in "/files/" keeps out names that only begin alike: "/files/a" matches, "/filesystem"
// does not. "/Info/students" matches as a whole path only.
bool HttpRouter::isUploadFolder(const QString &path)
{
    return path == QLatin1String("/files") || path.startsWith(QLatin1String("/files/")) ||
           path == QLatin1String("/Info/students");
}

void HttpRouter::setUploadsRemovedHandler(std::function<void(const QStringList &)> handler)
{
    mUploads.setUploadsRemovedHandler(std::move(handler));
}

// Registering a path here also puts the form bound on it, since the server's body-bound hook looks
// it up in this same table.
void HttpRouter::addPostRoute(const QString &path, RouteHandler handler)
{
    mPostRoutes.insert(path, std::move(handler));
}

void HttpRouter::setListenAddress(const QHostAddress &address)
{
    mServer->setListenAddress(address);
}

void HttpRouter::setIdleTimeout(int ms)
{
    HttpServerLimits limits = mServer->limits();
    limits.idleTimeoutMs = ms;
    mServer->setLimits(limits);
}

void HttpRouter::setHeadDeadline(int ms)
{
    HttpServerLimits limits = mServer->limits();
    limits.headDeadlineMs = ms;
    mServer->setLimits(limits);
}

HttpServerLimits HttpRouter::limits() const
{
    return mServer->limits();
}

qint64 HttpRouter::maxBodyBytes() const
{
    return mServer->limits().maxBodyBytes;
}

bool HttpRouter::listen(quint16 port)
{
    const bool ok = mServer->listen(port);
    qInfo().noquote() << QStringLiteral("HTTP server listen:") << listenResultText(ok);
    return ok;
}

quint16 HttpRouter::serverPort() const
{
    return mServer->serverPort();
}

// With 8792 and 8793 taken, a search from 8792 announces 8792, 8793 and 8794 and returns 8794. A
// range whose first port lies above its last announces nothing and returns 0.
quint16 HttpRouter::listenOnFirstFreePort(quint16 first, quint16 last,
                                          const std::function<void(int)> &announce)
{
    // The counter is an int because a quint16 would wrap from 65535 to 0 and never pass a last
    // port of 65535.
    for (int port = first; port <= last; ++port) {
        if (announce)
            announce(port);
        qInfo().noquote() << QStringLiteral("try to bind server: ") + QString::number(port);
        const bool ok = listen(quint16(port));
        qInfo().noquote() << QStringLiteral("bind port: %1 ret: %2").arg(port).arg(listenResultText(ok));
        if (ok)
            return quint16(port);
    }
    return 0;
}

void HttpRouter::handleRequest(HttpSession &session)
{
    const QString method = session.requestMethod();
    const QString path = session.requestUrlPath();
    // Comes before the split by method, so even a request answered with 405 counts as hearing from
    // its peer.
    mServer->notePeerHeard(session.peerAddress());
    if (method == QLatin1String("GET"))
        handleGet(session, path);
    else if (method == QLatin1String("POST"))
        handlePost(session, path);
    else if (method == QLatin1String("OPTIONS"))
        // A browser's question before its request: every reply allows any origin and the
        // headers a form sends.
        session.replyBytes(QByteArray(), QStringLiteral("text/plain;charset=UTF-8"), 204);
    else
        session.replyText(QStringLiteral("method not allowed"), 405);
}

QString HttpRouter::echo(const HttpSession &session, const QString &body)
{
    // Both texts go into one arg() call, which fills the places in a single pass. Chained calls
    // would take the "%2" of an escaped slash in the URL for the body's place.
    return QStringLiteral("url:%1\nbody:%2").arg(session.requestUrl(), excerpt(body.toUtf8()));
}

QString HttpRouter::echoOfBodyHead(const HttpSession &session)
{
    // The cut may fall inside a multi-byte character; fromUtf8() then puts a replacement character
    // there and does not fail.
    const QByteArray head = session.requestBodyHead(kExcerptBytes);
    return echo(session, echoBody(head, QString::fromUtf8(head)));
}

// The phone in use is settled before the gate is asked, so a command that the gate refuses still
// counts as its sender's. An unrouted path reaches neither step.
void HttpRouter::handleGet(HttpSession &session, const QString &path)
{
    const auto route = mGetRoutes.constFind(path);
    if (route == mGetRoutes.constEnd()) {
        serveExamFile(session, path);
        return;
    }
    // The phone that sends commands is the phone in use; asking and polling is not commanding,
    // but a phone's greeting makes it the phone in use while no other one is heard.
    if (path == mGreetingRoute)
        mServer->offerPeerInUse(session.peerAddress());
    else if (!mQuickGetRoutes.contains(path) && path != QLatin1String("/fileSize") &&
             path != QLatin1String("/stop"))
        mServer->setPeerInUse(session.peerAddress());
    if (!passesGate(session, path))
        return;
    QMap<QString, QString> params = session.requestUrlQuery();
    QString reply;
    // The status travels beside the handler's signature in a thread-local, so setReplyStatus()
    // must be called on the thread that runs the handler. Threads serve many requests: a value
    // left behind would go out with a later reply.
    tReplyStatus = 0;
    (*route)(path, reply, params);
    const int status = std::exchange(tReplyStatus, 0);
    if (!reply.isEmpty()) {
        session.replyText(reply, status ? status : 200);
        return;
    }
    session.replyText(echoOfBodyHead(session), status ? status : 200);
}

// Without a gate every command passes. A gate that refuses without choosing a status gets 503.
// After false the reply has been sent, so the caller must return without answering again.
bool HttpRouter::passesGate(HttpSession &session, const QString &path)
{
    QString reply;
    int status = 503;
    if (!mCommandGate || mCommandGate(path, reply, status))
        return true;
    qWarning().noquote() << QStringLiteral("%1 refused (%2): %3").arg(logText(path)).arg(status).arg(reply);
    session.replyText(reply, status);
    return false;
}

// "/a/b.html" is looked up as "a/b.html" inside the exam folder. A refused path is answered 404
// like a missing file; something that exists but is no regular file, or cannot be opened, gets
// 403.
void HttpRouter::serveExamFile(HttpSession &session, const QString &path)
{
    const QString examFolder = mRoot + QStringLiteral("/exam");
    QString file = examFolder;
    // The root itself ("/" loses its slash) names the folder, which exists but is no file.
    if (!path.isEmpty()) {
        QString why;
        file =
            path.startsWith(QLatin1Char('/')) ? pathInsideFolder(examFolder, path.mid(1), &why) : QString();
        if (file.isEmpty()) {
            qWarning().noquote() << QStringLiteral("exam file refused: %1 (%2)")
                                        .arg(logText(path), why.isEmpty() ? QStringLiteral("no path") : why);
        }
    }
    const QString echoText = echoOfBodyHead(session);
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists()) {
        session.replyText(echoText, 404);
        return;
    }
    // Only regular files: a folder cannot be sent, and opening a pipe would hang the handler.
    QFile reader(file);
    if (!info.isFile() || !reader.open(QIODevice::ReadOnly)) {
        session.replyText(echoText, 403);
        return;
    }
    session.replyBytes(reader.readAll(), QStringLiteral("text/html; charset=UTF-8"), 200);
    qInfo().noquote() << QStringLiteral("reply file: ") + logText(file);
}

// An unknown path gets a 404 echo. A multipart body goes to the upload store without the gate, and
// the route's own handler does not run. Anything else is a form, which is bounded, gated, decoded
// and then handled.
void HttpRouter::handlePost(HttpSession &session, const QString &path)
{
    const auto route = mPostRoutes.constFind(path);
    if (route == mPostRoutes.constEnd()) {
        session.replyText(echoOfBodyHead(session), 404);
        return;
    }
    // The name as the phone spells it: a header in other letter case counts as absent.
    const QString contentType = session.requestHeader().value(QStringLiteral("Content-Type"));
    qInfo().noquote() << QStringLiteral("contentType: ") + logText(contentType);
    if (contentType.contains(QLatin1String("multipart/form-data"))) {
        // Files go to the upload folders only: an upload to another route would make a folder of
        // that route's name in the data directory.
        if (!isUploadFolder(path)) {
            qWarning().noquote()
                << QStringLiteral("upload to %1 refused (415): not an upload folder").arg(logText(path));
            session.replyText(QStringLiteral("upload not stored: %1 takes no files").arg(path), 415);
            return;
        }
        // The owner is passed as a function that holds a reference to the session, so it must not
        // be kept beyond this call.
        const UploadStore::Result stored =
            mUploads.store(session, path, [this, &session] { return ownerOf(session); });
        // Only a stored file is answered as one: the phone must not take a failure for success.
        if (stored.status == 200)
            session.replyText(echo(session, QString()), 200);
        else
            session.replyText(QStringLiteral("upload not stored: ") + stored.reason, stored.status);
        return;
    }

    // A phone's form is a few kilobytes; only a bounded one is read into memory.
    const qint64 size = session.requestBodySize();
    // The server's hook judges a form by its head; this checks the body's size before it is read
    // into memory. 1048576 bytes pass, 1048577 do not.
    if (size > kMaxFormBodyBytes) {
        qWarning().noquote() << QStringLiteral("form body to %1 refused: %2 bytes, over the bound of %3")
                                    .arg(path)
                                    .arg(size)
                                    .arg(kMaxFormBodyBytes);
        session.replyText(QStringLiteral("form body over %1 bytes refused").arg(kMaxFormBodyBytes), 413);
        return;
    }
    if (!passesGate(session, path))
        return;
    mServer->setPeerInUse(session.peerAddress());
    const QByteArray body = session.requestBody();
    if (!holdsPassword(body))
        qInfo().noquote() << QStringLiteral("body: ") + logText(body);
    QString decoded;
    QMap<QString, QString> fields = decodeFormBody(body, &decoded);
    QString reply;
    (*route)(path, reply, fields);
    // A form's reply goes out with 200: only handleGet() reads a status set by setReplyStatus().
    if (!reply.isEmpty())
        session.replyText(reply, 200);
    else
        session.replyText(echo(session, echoBody(body, decoded)), 200);
}

QString HttpRouter::ownerOf(const HttpSession &session) const
{
    const QString inUse = mServer->peerInUse();
    // The check for empty matters before any phone is in use: a peer without an address would
    // otherwise equal the empty text and own the phone's uploads.
    return !inUse.isEmpty() && session.peerAddress() == inUse ? QString(kPhoneOwner) : session.peerKey();
}

void HttpRouter::offerPeerInUse(const QString &address)
{
    mServer->offerPeerInUse(address);
}

QString HttpRouter::peerInUse() const
{
    return mServer->peerInUse();
}

void HttpRouter::setReplyStatus(int status)
{
    tReplyStatus = status;
}

// The floor belongs to the shared disk budget, not to one router, so a change here holds for its
// other users too.
void HttpRouter::setFreeSpaceFloorBytes(qint64 bytes)
{
    PeerDiskBudget::setFloorBytes(bytes);
}
