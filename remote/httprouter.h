#pragma once

#include "platform/httpserverlimits.h"
#include "platform/httpsession.h"
#include "remote/phoneform.h"
#include "remote/uploadstore.h"

#include <QHostAddress>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HttpServer;

// A route's handler: (request path, reply, parameters). A handler that writes text into the
// reply chooses the reply body; parameters are the decoded query for GET, the form fields for
// POST. Handlers run on the server's handler threads, several at once (a quick route's on its
// network thread).
using RouteHandler = std::function<void(const QString &path, QString &reply, QMap<QString, QString> &params)>;

// The phone's small web server: a table of GET routes and one of POST routes over the HTTP server
// kit, the exam folder of the data directory served read-only for unrouted GETs, form bodies
// decoded for the handlers, and the first file of a multipart body stored under the folder of
// its route (its UploadStore's). Routes are registered before the first listen and never change afterwards.
class HttpRouter
{
public:
    // The command server's port search runs over these.
    static constexpr quint16 kFirstPort = 8792;
    static constexpr quint16 kLastPort = 9000;
    static constexpr int kHandlerThreads = 5;

    // Serves below `root`, the data directory. The body bound comes from server.ini.
    explicit HttpRouter(const QString &root);
    // Waits for the handlers that run.
    ~HttpRouter();
    HttpRouter(const HttpRouter &) = delete;
    HttpRouter &operator=(const HttpRouter &) = delete;

    QString root() const { return mRoot; }

    // A later route of the same path replaces the earlier one.
    void addGetRoute(const QString &path, RouteHandler handler);
    // A GET route whose handler never waits (it reads its parameters and emits or posts them
    // on, touching no file): it runs on the server's network thread as the request arrives,
    // without the hop to a handler thread and back. Its reply is the same as from addGetRoute.
    void addQuickGetRoute(const QString &path, RouteHandler handler);
    void addPostRoute(const QString &path, RouteHandler handler);
    // The POST routes that store a multipart body's file: the phone's upload folders (/files and
    // the folders under it, /Info/students). A multipart body to any other route is refused.
    static bool isUploadFolder(const QString &path);
    // Asked before a command route's handler runs (every GET route and every POST route but an
    // upload's): false refuses the command, answered with `reply` and `status`. Set before the
    // first listen; runs on the handler's thread.
    using CommandGate = std::function<bool(const QString &path, QString &reply, int &status)>;
    void setCommandGate(CommandGate gate) { mCommandGate = std::move(gate); }
    // Told the file names of uploads that the quota removed to make room (on a handler thread).
    void setUploadsRemovedHandler(std::function<void(const QStringList &names)> handler);

    // Every local address unless set; tests listen on loopback.
    void setListenAddress(const QHostAddress &address);
    // The 30-second time-out of a connection without traffic, for tests.
    void setIdleTimeout(int ms);
    // The 10-second deadline of a request head, for tests.
    void setHeadDeadline(int ms);
    qint64 maxBodyBytes() const;
    // The kit's bounds in force (body, connections, time-outs).
    HttpServerLimits limits() const;

    // Listens on the port; true when it was bound. Only on the thread that created the router.
    bool listen(quint16 port);
    // Tries the ports from first to last in turn until one is bound, announcing each before its
    // try, so the last port announced is the bound one, or `last` when none was free. Returns
    // the bound port, 0 for none.
    quint16 listenOnFirstFreePort(quint16 first, quint16 last, const std::function<void(int)> &announce);
    // The port bound last, 0 before any.
    quint16 serverPort() const;

    // One complete request, on a handler thread (a quick route's on the network thread).
    void handleRequest(HttpSession &session);
    // Whether the request is a GET of a quick route.
    bool isQuick(const HttpSession::Request &request) const;

    // Called by a GET route's handler: its reply goes with this status instead of 200 (a
    // command that fails at once, said so to the phone).
    static void setReplyStatus(int status);

    // The phone's texts as PhoneForm reads them, where the command server's handlers reach them.
    static QMap<QString, QString> parseHeaderFields(const QString &line, const QString &itemSeparator,
                                                    const QString &keySeparator)
    {
        return PhoneForm::parseHeaderFields(line, itemSeparator, keySeparator);
    }
    static QMap<QString, QString> decodeFormBody(const QByteArray &body, QString *decoded = nullptr)
    {
        return PhoneForm::decodeFormBody(body, decoded);
    }
    static bool holdsPassword(const QByteArray &body) { return PhoneForm::holdsPassword(body); }
    static QString echoBody(const QByteArray &body, const QString &text)
    {
        return PhoneForm::echoBody(body, text);
    }
    static QString excerpt(const QByteArray &utf8) { return PhoneForm::excerpt(utf8); }
    static QString logText(const QByteArray &utf8) { return PhoneForm::logText(utf8); }
    static QString logText(const QString &text) { return PhoneForm::logText(text); }

    static constexpr qint64 kExcerptBytes = PhoneForm::kExcerptBytes;
    // The largest form body read; a larger one is answered 413 and not handled.
    static constexpr qint64 kMaxFormBodyBytes = 1024 * 1024;

    // An upload is refused (507) when it would leave less free on its disk than the larger of
    // this and 5 % of the disk (PeerDiskBudget, shared with the private copies of what the
    // phone pushes). Tests may move the fixed part.
    static constexpr qint64 kDefaultFreeSpaceFloorBytes = qint64(1) << 30;
    // The ledger's owner of what the phone in use stored (UploadStore's).
    static const QLatin1String &kPhoneOwner;
    // Any request of a GET route that a phone sends as its first exchange (its heartbeat) makes
    // its sender the phone in use unless another phone in use is heard (HttpServer::offerPeerInUse).
    void setGreetingRoute(const QString &path) { mGreetingRoute = path; }
    // The address that answered the PC's discovery reply greets it the same way.
    void offerPeerInUse(const QString &address);
    // The phone in use, by its own address; empty before any.
    QString peerInUse() const;
    static void setFreeSpaceFloorBytes(qint64 bytes);

private:
    void handleGet(HttpSession &session, const QString &path);
    // The command gate's answer; a refused command is answered here.
    bool passesGate(HttpSession &session, const QString &path);
    void handlePost(HttpSession &session, const QString &path);
    void serveExamFile(HttpSession &session, const QString &path);
    // Who owns what a session stores: the phone in use whatever its address (a phone that
    // moved to another address still owns what it pushed), else the peer's key.
    QString ownerOf(const HttpSession &session) const;
    // The echo text "url:...\nbody:..." with at most the first KiB of the body text.
    static QString echo(const HttpSession &session, const QString &body);
    // The echo of the body's first KiB, read without the rest.
    static QString echoOfBodyHead(const HttpSession &session);

    const QString mRoot;
    QMap<QString, RouteHandler> mGetRoutes;
    // The GET routes that run on the network thread.
    QSet<QString> mQuickGetRoutes;
    CommandGate mCommandGate;
    QMap<QString, RouteHandler> mPostRoutes;
    // Declared before the server, which its handlers reach it through.
    UploadStore mUploads;
    QString mGreetingRoute;
    // Last, so it goes first: its handlers still use the tables.
    std::unique_ptr<HttpServer> mServer;
};
