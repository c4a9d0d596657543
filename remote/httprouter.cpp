#include "remote/httprouter.h"

#include "common/peertext.h"

#include "foundation/pathguard.h"
#include "foundation/peerdiskbudget.h"
#include "foundation/serverconfig.h"
#include "platform/httprequestbody.h"
#include "platform/httpserver.h"
#include "platform/httpsession.h"
#include "remote/multipartupload.h"
#include "remote/uploadledger.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <climits>
#include <utility>

namespace {

const QLatin1String kRouterPasswordKey("userPasswd");
const QLatin1String kRouterPasswordMask("******");

// Uploads are stored one at a time: the room each one makes is its own.
QMutex &uploadLock()
{
    static QMutex lock;
    return lock;
}

// The status a route's handler chose for its reply (on the handler's own thread), 0 for none.
thread_local int tReplyStatus = 0;

QString listenResultText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

qint64 configuredMaxBodyBytes()
{
    bool ok = false;
    const qint64 bytes = ServerConfig::value(ServerConfig::kPhoneMaxBodyBytes).toLongLong(&ok);
    if (ok && bytes > 0)
        return bytes;
    qWarning().noquote() << QStringLiteral("server.ini %1 is no byte count; using %2")
                                .arg(QLatin1String(ServerConfig::kPhoneMaxBodyBytes.name),
                                     QLatin1String(ServerConfig::kPhoneMaxBodyBytes.fallback));
    return QByteArray(ServerConfig::kPhoneMaxBodyBytes.fallback).toLongLong();
}

// The decoded text with the password's value, and whatever follows it, masked: a password that
// held "&" or "=" goes on past the piece that the form split gives its key.
QString maskRouterPassword(const QString &text)
{
    int offset = 0;
    const QStringList pieces = text.split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        const int equals = piece.indexOf(QLatin1Char('='));
        if (equals >= 0 && piece.left(equals).compare(kRouterPasswordKey, Qt::CaseInsensitive) == 0)
            return text.left(offset + equals + 1) + kRouterPasswordMask;
        offset += piece.size() + 1;
    }
    // The word stands somewhere else: nothing of such a body goes back.
    return kRouterPasswordMask;
}

} // namespace

const QLatin1String HttpRouter::kPhoneOwner("phone in use");

HttpRouter::HttpRouter(const QString &root)
    : mRoot(root.size() > 1 && root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root), mLedger(mRoot),
      mServer(std::make_unique<HttpServer>(kHandlerThreads))
{
    HttpServerLimits limits = mServer->limits();
    limits.maxBodyBytes = configuredMaxBodyBytes();
    limits.maxConnectionsPerPeer =
        int(qMin<qint64>(ServerConfig::positiveNumber(ServerConfig::kPhoneMaxConnectionsPerPeer), INT_MAX));
    limits.maxConnections =
        int(qMin<qint64>(ServerConfig::positiveNumber(ServerConfig::kPhoneMaxConnections), INT_MAX));
    mServer->setLimits(limits);
    // A form is read into memory whole: one past its bound is refused as soon as its head says
    // so, not spooled first.
    mServer->setBodyBound([this](const HttpSession::Request &head) -> qint64 {
        const bool form = head.method == QLatin1String("POST") &&
                          mPostRoutes.contains(HttpSession::urlPath(head.url)) &&
                          !head.headers.value(QStringLiteral("Content-Type"))
                               .contains(QLatin1String("multipart/form-data"));
        return form ? kMaxFormBodyBytes : -1;
    });
    mServer->setRequestHandler([this](HttpSession &session) { handleRequest(session); },
                               [this](const HttpSession::Request &request) { return isQuick(request); });
    // The private copies of what the phone pushes share the budget with the uploads.
    PeerDiskBudget::setUploadsCounter(this, [this] { return uploadsKept(); });
}

HttpRouter::~HttpRouter()
{
    PeerDiskBudget::clearUploadsCounter(this);
}

qint64 HttpRouter::uploadsKept()
{
    qint64 total = reservedBytes();
    for (const UploadLedger::Entry &file : mLedger.current())
        total += file.size;
    return total;
}

void HttpRouter::addGetRoute(const QString &path, RouteHandler handler)
{
    mGetRoutes.insert(path, std::move(handler));
    mQuickGetRoutes.remove(path);
}

void HttpRouter::addQuickGetRoute(const QString &path, RouteHandler handler)
{
    addGetRoute(path, std::move(handler));
    mQuickGetRoutes.insert(path);
}

bool HttpRouter::isQuick(const HttpSession::Request &request) const
{
    // A body spooled to a file is read for its echo: that waits for the disk.
    return !mQuickGetRoutes.isEmpty() && request.method == QLatin1String("GET") &&
           (!request.body || !request.body->isSpilled()) &&
           mQuickGetRoutes.contains(HttpSession::urlPath(request.url));
}

void HttpRouter::setUploadsRemovedHandler(std::function<void(const QStringList &)> handler)
{
    mOnUploadsRemoved = std::move(handler);
}

bool HttpRouter::isUploadFolder(const QString &path)
{
    return path == QLatin1String("/files") || path.startsWith(QLatin1String("/files/")) ||
           path == QLatin1String("/Info/students");
}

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

quint16 HttpRouter::listenOnFirstFreePort(quint16 first, quint16 last,
                                          const std::function<void(int)> &announce)
{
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
    return QStringLiteral("url:%1\nbody:%2").arg(session.requestUrl(), excerpt(body.toUtf8()));
}

QString HttpRouter::echoOfBodyHead(const HttpSession &session)
{
    const QByteArray head = session.requestBodyHead(kExcerptBytes);
    return echo(session, echoBody(head, QString::fromUtf8(head)));
}

QString HttpRouter::excerpt(const QByteArray &utf8)
{
    if (utf8.size() <= kExcerptBytes)
        return QString::fromUtf8(utf8);
    // Cut before a character whose bytes the bound would split.
    int end = int(kExcerptBytes);
    while (end > 0 && (uchar(utf8.at(end)) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(utf8.constData(), end);
}

QString HttpRouter::logText(const QByteArray &utf8)
{
    return peerText(excerpt(utf8));
}

QString HttpRouter::logText(const QString &text)
{
    return logText(text.toUtf8());
}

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
    tReplyStatus = 0;
    (*route)(path, reply, params);
    const int status = std::exchange(tReplyStatus, 0);
    if (!reply.isEmpty()) {
        session.replyText(reply, status ? status : 200);
        return;
    }
    session.replyText(echoOfBodyHead(session), status ? status : 200);
}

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
        const StoreResult stored = storeUpload(session, path);
        // Only a stored file is answered as one: the phone must not take a failure for success.
        if (stored.status == 200)
            session.replyText(echo(session, QString()), 200);
        else
            session.replyText(QStringLiteral("upload not stored: ") + stored.reason, stored.status);
        return;
    }

    // A phone's form is a few kilobytes; only a bounded one is read into memory.
    const qint64 size = session.requestBodySize();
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
    if (!reply.isEmpty())
        session.replyText(reply, 200);
    else
        session.replyText(echo(session, echoBody(body, decoded)), 200);
}

HttpRouter::StoreResult HttpRouter::storeUpload(HttpSession &session, const QString &path)
{
    const auto failed = [&path](int status, const QString &reason) {
        qWarning().noquote()
            << QStringLiteral("upload to %1 not stored (%2): %3").arg(logText(path)).arg(status).arg(reason);
        return StoreResult{status, reason};
    };
    const std::unique_ptr<QIODevice> body = session.openRequestBody();
    if (!body)
        return failed(500, QStringLiteral("its body cannot be read"));
    MultipartUpload upload(body.get(), MultipartUpload::boundaryOf(
                                           session.requestHeader().value(QStringLiteral("Content-Type"))));
    QString why;
    if (!upload.parse(&why))
        return failed(400, why);
    // Stored under the name as sent, or not at all: a name cut or mangled is a file the phone
    // cannot find.
    // The name said back no longer than a name may be.
    const QString name = logText(upload.fileName().left(MultipartUpload::kMaxNameBytes));
    if (!upload.isNameStorable(&why))
        return failed(400, QStringLiteral("file name \"%1\" refused (%2)").arg(name, why));
    // Only the name's last component counts; what is left must still stay in the route's folder.
    const QString folder = mRoot + path;
    const QString target = pathInsideFolder(folder, upload.baseName(), &why);
    if (target.isEmpty())
        return failed(400, QStringLiteral("file name \"%1\" refused (%2)").arg(name, why));
    const qint64 bytes = upload.dataEnd() - upload.dataBegin();
    const QString owner = ownerOf(session);
    QString stored;
    quint64 reservation = 0;
    {
        // Only the room is taken under the lock; the bytes go to the disk outside it, so that a
        // small file does not wait for a large one being written.
        QMutexLocker lock(&uploadLock());
        if (!QDir().mkpath(folder))
            return failed(500, QStringLiteral("its folder cannot be made"));
        QString moveAside;
        stored = storedName(target, owner, &moveAside);
        if (stored.isEmpty())
            return failed(507, QStringLiteral("no free name beside \"%1\"").arg(name));
        if (!makeRoom(stored, bytes, owner, &why))
            return failed(507, why);
        // Another's file under the phone's name is kept, under a name of its own: the phone's
        // next showing of the name must show what the phone pushed.
        // (Unless the room it made took that file.)
        if (!moveAside.isEmpty() && QFileInfo(stored).isFile()) {
            if (!QFile::rename(stored, moveAside))
                return failed(500, QStringLiteral("the file named so cannot be moved aside"));
            mLedger.move(stored, moveAside);
            qInfo().noquote() << QStringLiteral("upload of the phone in use: %1 kept beside as %2")
                                     .arg(logText(stored), logText(moveAside));
        }
        QMutexLocker reserved(&mReservedLock);
        reservation = mNextReservation++;
        mReserved.insert(reservation, Reservation{bytes, owner, stored});
    }
    const auto release = [this, reservation] {
        QMutexLocker reserved(&mReservedLock);
        mReserved.remove(reservation);
    };
    if (stored != target)
        qInfo().noquote() << QStringLiteral("%1 is another's upload: kept, this one stored beside it")
                                 .arg(logText(target));
    qInfo().noquote() << QStringLiteral("write content to: ") + logText(stored);
    if (!upload.writeTo(stored, &why)) {
        release();
        return failed(500, QStringLiteral("%1 cannot be written: %2").arg(logText(upload.baseName()), why));
    }
    {
        QMutexLocker lock(&uploadLock());
        mLedger.add(QFileInfo(stored).absoluteFilePath(), owner);
        release();
    }
    return StoreResult();
}

QString HttpRouter::ownerOf(const HttpSession &session) const
{
    const QString inUse = mServer->peerInUse();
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

QString HttpRouter::storedName(const QString &target, const QString &owner, QString *moveAside)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    bool writing = false;
    {
        QMutexLocker reserved(&mReservedLock);
        for (const Reservation &other : qAsConst(mReserved))
            writing = writing || other.target == target;
    }
    // Only a regular file there is someone's (what else stands there fails the write as before).
    const QFileInfo there(target);
    if (!writing && (!there.isFile() || there.isSymLink()))
        return target;
    QString heldBy;
    bool known = false;
    for (const UploadLedger::Entry &file : mLedger.current()) {
        if (file.path == absolute) {
            heldBy = file.owner;
            known = true;
        }
    }
    if (!writing && known && heldBy == owner)
        return target;
    const QString beside = freeNameBeside(target);
    // The phone in use keeps its name: what stood there moves beside it (a file being written
    // cannot move, and this upload goes beside it instead).
    if (owner == kPhoneOwner && !writing && !beside.isEmpty()) {
        *moveAside = beside;
        return target;
    }
    return beside;
}

QString HttpRouter::freeNameBeside(const QString &target) const
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    // "name (2).ext": the number before the last suffix, a leading dot belonging to the name.
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        dot = name.size();
    QSet<QString> writing;
    {
        QMutexLocker reserved(&mReservedLock);
        for (const Reservation &other : mReserved)
            writing.insert(other.target);
    }
    for (int number = 2; number < 1000; ++number) {
        const QString mark = QStringLiteral(" (%1)").arg(number);
        QString stem = name.left(dot);
        const QString suffix = name.mid(dot);
        // Within the bound of a name's bytes: the stem gives way.
        while (!stem.isEmpty() &&
               (stem + mark + suffix).toUtf8().size() > MultipartUpload::kMaxNameBytes)
            stem.chop(1);
        const QString candidate = folder + QLatin1Char('/') + stem + mark + suffix;
        const QFileInfo there(candidate);
        if (!there.exists() && !there.isSymLink() && !writing.contains(candidate))
            return candidate;
    }
    return QString();
}

qint64 HttpRouter::reservedBytes() const
{
    QMutexLocker reserved(&mReservedLock);
    qint64 total = 0;
    for (const Reservation &upload : mReserved)
        total += upload.bytes;
    return total;
}

void HttpRouter::setReplyStatus(int status)
{
    tReplyStatus = status;
}

void HttpRouter::setFreeSpaceFloorBytes(qint64 bytes)
{
    PeerDiskBudget::setFloorBytes(bytes);
}

bool HttpRouter::makeRoom(const QString &target, qint64 bytes, const QString &owner, QString *why)
{
    const auto refuse = [&target, why](const QString &reason) {
        *why = reason;
        qWarning().noquote() << QStringLiteral("upload to %1 refused (507): %2").arg(logText(target), reason);
        return false;
    };
    // The file it replaces is written beside it first: both are on the disk for a moment, and so
    // are the uploads still being written.
    qint64 inFlight = 0;
    qint64 ownInFlight = 0;
    {
        QMutexLocker reserved(&mReservedLock);
        for (const Reservation &upload : qAsConst(mReserved)) {
            inFlight += upload.bytes;
            if (upload.owner == owner)
                ownInFlight += upload.bytes;
        }
    }
    QString reason;
    if (!PeerDiskBudget::admitsFloor(QFileInfo(target).absolutePath(), bytes + inFlight, &reason))
        return refuse(QStringLiteral("no room on the disk: %1").arg(reason));
    const qint64 quota = PeerDiskBudget::budgetBytes();
    if (bytes > quota)
        return refuse(QStringLiteral("%1 bytes, over the upload quota of %2").arg(bytes).arg(quota));
    const bool phone = owner == kPhoneOwner;
    // A device that is not the phone in use keeps at most its share of the room.
    const qint64 share = phone ? quota : quota / kPeerShareParts;
    if (bytes > share)
        return refuse(QStringLiteral("%1 bytes, over a device's share of %2 of the upload quota")
                          .arg(bytes)
                          .arg(share));
    // Only what this server stored counts, with the private copies kept of what the phone
    // pushed: the folders also hold the program's own files (the roster's student lists,
    // documents), which are never counted nor removed. Copies are in use and never go here.
    // What may go, oldest first: for the phone in use the other peers' files, then its own; for
    // any other peer its own only (a file of unknown owner, of an earlier version, never goes).
    QList<UploadLedger::Entry> own;
    QList<UploadLedger::Entry> others;
    qint64 total = PeerDiskBudget::copyBytes() + inFlight;
    qint64 ownBytes = ownInFlight;
    const QString replaced = QFileInfo(target).absoluteFilePath();
    for (const UploadLedger::Entry &file : mLedger.current()) {
        // The owner's own file of the name is replaced (another's there is moved aside and counts).
        if (file.path == replaced && file.owner == owner)
            continue;
        total += file.size;
        if (file.owner == owner) {
            own << file;
            ownBytes += file.size;
        } else if (phone && !file.owner.isEmpty()) {
            others << file;
        }
    }
    QList<UploadLedger::Entry> victims;
    qint64 freed = 0;
    qint64 ownFreed = 0;
    // First the peer's own oldest, until it is within its share.
    int nextOwn = 0;
    while (ownBytes - ownFreed + bytes > share && nextOwn < own.size()) {
        victims << own.at(nextOwn);
        ownFreed += own.at(nextOwn).size;
        ++nextOwn;
    }
    if (ownBytes - ownFreed + bytes > share)
        return refuse(QStringLiteral("this device's share of %1 of the upload quota is taken by uploads "
                                     "being written")
                          .arg(share));
    freed = ownFreed;
    const QList<UploadLedger::Entry> candidates = others + own.mid(nextOwn);
    for (int i = 0; total - freed + bytes > quota && i < candidates.size(); ++i) {
        victims << candidates.at(i);
        freed += candidates.at(i).size;
    }
    if (total - freed + bytes > quota)
        return refuse(QStringLiteral("no room under the upload quota of %1").arg(quota));
    QStringList removed;
    for (const UploadLedger::Entry &file : qAsConst(victims)) {
        if (!QFile::remove(file.path)) {
            qWarning().noquote() << QStringLiteral("upload quota: cannot remove %1").arg(logText(file.path));
            freed -= file.size;
            continue;
        }
        mLedger.remove(file.path);
        removed << QFileInfo(file.path).fileName();
        qInfo().noquote() << QStringLiteral("upload quota of %1 bytes: removed the oldest upload %2 (%3 bytes)")
                                 .arg(quota)
                                 .arg(logText(file.path))
                                 .arg(file.size);
    }
    if (!removed.isEmpty() && mOnUploadsRemoved)
        mOnUploadsRemoved(removed);
    if (total - freed + bytes > quota)
        return refuse(QStringLiteral("no room under the upload quota of %1").arg(quota));
    return true;
}

QMap<QString, QString> HttpRouter::parseHeaderFields(const QString &line, const QString &itemSeparator,
                                                     const QString &keySeparator)
{
    qInfo().noquote() << QStringLiteral("split : ") + logText(line);
    QMap<QString, QString> fields;
    const QStringList items = line.split(itemSeparator);
    for (const QString &item : items) {
        const QStringList parts = item.split(keySeparator);
        if (parts.size() >= 2)
            fields.insert(parts.at(0).trimmed(), parts.at(1).trimmed());
    }
    return fields;
}

QMap<QString, QString> HttpRouter::decodeFormBody(const QByteArray &body, QString *decoded)
{
    const auto decode = [](QByteArray bytes) {
        bytes.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
    };
    if (decoded)
        *decoded = decode(body);
    QMap<QString, QString> fields;
    // A body whose separators are themselves encoded (no "=" of its own) is read as the phone
    // has always had it read: decoded whole, then split.
    if (!body.contains('=')) {
        const QStringList pieces = decode(body).split(QLatin1Char('&'));
        for (const QString &piece : pieces) {
            const QStringList parts = piece.split(QLatin1Char('='));
            if (parts.size() >= 2)
                fields.insert(parts.at(0), parts.at(1));
        }
        return fields;
    }
    // Split first, then decode: an encoded "&" or "=" belongs to its value.
    for (const QByteArray &piece : body.split('&')) {
        const int equals = piece.indexOf('=');
        if (equals < 0)
            continue;
        fields.insert(decode(piece.left(equals)), decode(piece.mid(equals + 1)));
    }
    return fields;
}

bool HttpRouter::holdsPassword(const QByteArray &body)
{
    if (body.toLower().contains(QByteArray(kRouterPasswordKey.data()).toLower()))
        return true;
    QString decoded;
    decodeFormBody(body, &decoded);
    return decoded.contains(kRouterPasswordKey, Qt::CaseInsensitive);
}

QString HttpRouter::echoBody(const QByteArray &body, const QString &text)
{
    if (!holdsPassword(body))
        return text;
    QString decoded;
    decodeFormBody(body, &decoded);
    return maskRouterPassword(decoded);
}
