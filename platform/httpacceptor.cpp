#include "platform/httpacceptor.h"

#include "platform/httpconnection.h"
#include "platform/httpsession.h"
#include "platform/httpspool.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QThreadPool>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often open connections are checked against their deadlines: a connection closes at most
// this much after its time.
constexpr int kDeadlineSweepMs = 250;

// Connections read in slices of this size: a client that sends faster than its requests are
// handled is slowed by TCP itself, as nothing more is read while a request waits for its reply.
constexpr int kReadSliceBytes = 64 * 1024;

// The events taken from the epoll set in one go.
constexpr int kEventsPerTurn = 64;

// Hands each accepted descriptor to the acceptor as it is, without a socket object around it.
class HttpListener : public QTcpServer
{
public:
    explicit HttpListener(HttpAcceptor *acceptor) : QTcpServer(acceptor), mAcceptor(acceptor) {}

protected:
    void incomingConnection(qintptr descriptor) override { mAcceptor->takeConnection(descriptor); }

private:
    HttpAcceptor *const mAcceptor;
};

QString socketError()
{
    return QString::fromLocal8Bit(::strerror(errno));
}

} // namespace

HttpAcceptor::HttpAcceptor(QThreadPool *pool)
    : mPool(pool), mSpool(std::make_shared<HttpSpool>(mLimits.spoolBudgetBytes, mLimits.spoolFloorBytes))
{
    // A child, so that it moves to the network thread with the acceptor.
    mDeadlineSweep.setParent(this);
    mDeadlineSweep.setInterval(kDeadlineSweepMs);
    connect(&mDeadlineSweep, &QTimer::timeout, this, &HttpAcceptor::checkDeadlines);
}

HttpAcceptor::~HttpAcceptor()
{
    closeAll();
    stopListening();
    delete mEpollNotifier;
    if (mEpoll >= 0)
        ::close(mEpoll);
}

void HttpAcceptor::setRequestHandler(RequestHandler handler, QuickTest quick)
{
    QMutexLocker lock(&mLock);
    mHandler = std::move(handler);
    mQuick = std::move(quick);
}

void HttpAcceptor::setLimits(const HttpServerLimits &limits)
{
    QMutexLocker lock(&mLock);
    mLimits = limits;
    mSpool = std::make_shared<HttpSpool>(limits.spoolBudgetBytes, limits.spoolFloorBytes);
}

void HttpAcceptor::setBodyBound(BodyBound bound)
{
    QMutexLocker lock(&mLock);
    mBodyBound = std::move(bound);
}

void HttpAcceptor::setPeerInUse(const QString &address)
{
    QMutexLocker lock(&mLock);
    mPeerInUse = address;
    mPeerInUseHeard.start();
}

void HttpAcceptor::offerPeerInUse(const QString &address)
{
    QMutexLocker lock(&mLock);
    if (address != mPeerInUse && !mPeerInUse.isEmpty() && mPeerInUseHeard.isValid() &&
        mPeerInUseHeard.elapsed() < kPhoneQuietMs)
        return;
    mPeerInUse = address;
    mPeerInUseHeard.start();
}

void HttpAcceptor::notePeerHeard(const QString &address)
{
    QMutexLocker lock(&mLock);
    if (address == mPeerInUse)
        mPeerInUseHeard.start();
}

QString HttpAcceptor::peerInUse() const
{
    QMutexLocker lock(&mLock);
    return mPeerInUse;
}

qint64 HttpAcceptor::bodyBoundFor(const HttpSession::Request &head) const
{
    BodyBound bound;
    {
        QMutexLocker lock(&mLock);
        bound = mBodyBound;
    }
    return bound ? bound(head) : -1;
}

HttpServerLimits HttpAcceptor::limits() const
{
    QMutexLocker lock(&mLock);
    return mLimits;
}

bool HttpAcceptor::openEpoll()
{
    if (mEpoll >= 0)
        return true;
    mEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (mEpoll < 0) {
        qWarning().noquote() << QStringLiteral("HTTP server cannot watch connections: %1").arg(socketError());
        return false;
    }
    mReadBuffer.resize(kReadSliceBytes);
    // Made here, on the acceptor's thread, so that its own loop watches it.
    mEpollNotifier = new QSocketNotifier(mEpoll, QSocketNotifier::Read, this);
    connect(mEpollNotifier, &QSocketNotifier::activated, this, &HttpAcceptor::serveReadyConnections);
    return true;
}

bool HttpAcceptor::listen(const QHostAddress &address, quint16 port)
{
    if (!openEpoll())
        return false;
    auto *server = new HttpListener(this);
    if (!server->listen(address, port)) {
        qDebug().noquote() << QStringLiteral("HTTP listen on %1:%2 failed: %3")
                                  .arg(address.toString())
                                  .arg(port)
                                  .arg(server->errorString());
        delete server;
        return false;
    }
    // Qt listens with a queue of 50 connections not yet accepted: a classroom's churn of
    // connections overflows it, and a phone's connection then waits a second for the SYN to be
    // sent again. The kernel takes a new length from a second listen() on the same socket.
    if (::listen(int(server->socketDescriptor()), SOMAXCONN) != 0)
        qWarning().noquote() << QStringLiteral("HTTP listen queue stays short: %1").arg(socketError());
    mServers << server;
    return true;
}

quint16 HttpAcceptor::serverPort() const
{
    return mServers.isEmpty() ? 0 : mServers.last()->serverPort();
}

void HttpAcceptor::stopListening()
{
    qDeleteAll(mServers);
    mServers.clear();
}

void HttpAcceptor::closeAll()
{
    const QList<HttpConnection *> connections = mConnections.values();
    mConnections.clear();
    mPerPeer.clear();
    mPeerOf.clear();
    mDeadlineSweep.stop();
    for (HttpConnection *connection : connections) {
        connection->disconnect(this);
        delete connection;
    }
}

QString HttpAcceptor::addressText(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

QString HttpAcceptor::peerKey(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4)
        return QHostAddress(ipv4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    // The network part only: a host's temporary and made-up addresses share it.
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

void HttpAcceptor::takeConnection(qintptr descriptor)
{
    const int fd = int(descriptor);
    sockaddr_storage address{};
    socklen_t addressLength = sizeof(address);
    const int flags = ::fcntl(fd, F_GETFL);
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &addressLength) != 0 || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        qDebug().noquote() << QStringLiteral("HTTP connection dropped at accept: %1").arg(socketError());
        ::close(fd);
        return;
    }
    const QHostAddress peerAddress(reinterpret_cast<const sockaddr *>(&address));
    quint16 peerPort = 0;
    if (address.ss_family == AF_INET)
        peerPort = ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    else if (address.ss_family == AF_INET6)
        peerPort = ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);

    HttpServerLimits limits;
    std::shared_ptr<HttpSpool> spool;
    {
        QMutexLocker lock(&mLock);
        limits = mLimits;
        spool = mSpool;
    }
    // The phone in use counts by its own address, the others by their peer key.
    const QString ownAddress = addressText(peerAddress);
    const QString peer = ownAddress == peerInUse() ? ownAddress : peerKey(peerAddress);
    const int fromPeer = mPerPeer.value(peer);
    QString refusal;
    if (fromPeer >= limits.maxConnectionsPerPeer)
        refusal = QStringLiteral("%1 connections open from this address").arg(fromPeer);
    else if (mConnections.size() >= limits.maxConnections && !makeRoomFor(peer, fromPeer, limits))
        refusal = QStringLiteral("%1 connections open in all").arg(mConnections.size());
    if (!refusal.isEmpty()) {
        ::close(fd);
        noteRefusal(peer, refusal);
        return;
    }
    // A reply leaves as one write: it need not wait for the acknowledgement of the one before.
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    const quint64 id = mNextId++;
    auto *connection =
        new HttpConnection(fd, peerAddress.toString() + QLatin1Char(':') + QString::number(peerPort), id,
                           this, mEpoll, limits, spool);
    mConnections.insert(id, connection);
    mPerPeer.insert(peer, fromPeer + 1);
    mPeerOf.insert(id, peer);
    connect(connection, &HttpConnection::closed, this, &HttpAcceptor::onConnectionClosed);
    if (!mDeadlineSweep.isActive())
        mDeadlineSweep.start();
}

bool HttpAcceptor::makeRoomFor(const QString &peer, int fromPeer, const HttpServerLimits &limits)
{
    const QString inUse = peerInUse();
    // The phone in use is served whatever the others hold; its own connections never go for
    // another peer.
    const bool forPeerInUse = !inUse.isEmpty() && peer == inUse;
    // Each peer's fair share of the total, the newcomer counted among them.
    const int addresses = mPerPeer.size() + (mPerPeer.contains(peer) ? 0 : 1);
    const int share = qMax(1, limits.maxConnections / qMax(1, addresses));
    if (!forPeerInUse && fromPeer > 0 && fromPeer >= share)
        return false;
    int most = 0;
    for (auto it = mPerPeer.constBegin(); it != mPerPeer.constEnd(); ++it) {
        if (it.key() != peer && it.key() != inUse)
            most = qMax(most, it.value());
    }
    // A peer already served gains nothing from taking a connection of one that holds barely
    // more; a new one is served whatever the others hold: many peers of one connection each
    // must not shut the teacher's phone out.
    if (most == 0 || (!forPeerInUse && fromPeer > 0 && most <= fromPeer + 1))
        return false;
    // Whatever the connection is doing: one that is between requests goes first, then one
    // that is still sending its request (a head or a body), then one whose request is being
    // handled; among them the one quiet longest, of any peer holding the most.
    const auto rank = [](const HttpConnection *connection) {
        return connection->isIdle() ? 0 : connection->isAwaitingReply() ? 2 : 1;
    };
    HttpConnection *oldest = nullptr;
    for (auto it = mConnections.constBegin(); it != mConnections.constEnd(); ++it) {
        HttpConnection *connection = it.value();
        const QString owner = mPeerOf.value(it.key());
        if (owner == peer || owner == inUse || mPerPeer.value(owner) != most)
            continue;
        if (!oldest || rank(connection) < rank(oldest) ||
            (rank(connection) == rank(oldest) && connection->lastTrafficMs() < oldest->lastTrafficMs()))
            oldest = connection;
    }
    if (!oldest)
        return false;
    noteRefusal(mPeerOf.value(oldest->id()),
                QStringLiteral("its %1 connection quiet longest gives way to %2 (%3 of %4 open from it)")
                    .arg(oldest->isIdle() ? QStringLiteral("idle") : QStringLiteral("busy"))
                    .arg(peer)
                    .arg(most)
                    .arg(mConnections.size()));
    // Leaves the tables at once (closed is a direct connection).
    oldest->closeNow();
    return mConnections.size() < limits.maxConnections;
}

void HttpAcceptor::serveReadyConnections()
{
    epoll_event events[kEventsPerTurn];
    int ready;
    do {
        ready = ::epoll_wait(mEpoll, events, kEventsPerTurn, 0);
    } while (ready < 0 && errno == EINTR);
    for (int i = 0; i < ready; ++i) {
        // A connection closed by an earlier event of this turn has left the table.
        if (HttpConnection *connection = mConnections.value(events[i].data.u64))
            connection->handleEvents(events[i].events);
    }
}

void HttpAcceptor::checkDeadlines()
{
    // A connection that closes here leaves the table at once: go over a copy.
    const QList<HttpConnection *> connections = mConnections.values();
    const qint64 now = HttpConnection::clockMs();
    for (HttpConnection *connection : connections)
        connection->checkDeadlines(now);
    if (mConnections.isEmpty())
        mDeadlineSweep.stop();
}

void HttpAcceptor::onConnectionClosed(quint64 id)
{
    HttpConnection *gone = mConnections.take(id);
    if (!gone)
        return;
    gone->deleteLater();
    const QString peer = mPeerOf.take(id);
    const int left = mPerPeer.value(peer) - 1;
    if (left > 0)
        mPerPeer.insert(peer, left);
    else
        mPerPeer.remove(peer);
}

void HttpAcceptor::noteRefusal(const QString &peer, const QString &why)
{
    constexpr qint64 kRefusalLogIntervalMs = 60 * 1000;
    ++mRefusedSinceLog;
    if (mLastRefusalLog.isValid() && mLastRefusalLog.elapsed() < kRefusalLogIntervalMs)
        return;
    qWarning().noquote() << QStringLiteral("HTTP connection from %1 closed at once: %2 (%3 refused since "
                                           "the last such line)")
                                .arg(peer, why)
                                .arg(mRefusedSinceLog);
    mRefusedSinceLog = 0;
    mLastRefusalLog.start();
}

void HttpAcceptor::dispatch(quint64 connectionId, HttpSession::Request &&request)
{
    RequestHandler handler;
    QuickTest quick;
    {
        QMutexLocker lock(&mLock);
        handler = mHandler;
        quick = mQuick;
    }
    if (!handler)
        return;
    if (quick && quick(request)) {
        HttpSession session(std::move(request), this, connectionId);
        handler(session);
        return;
    }
    auto session = QSharedPointer<HttpSession>::create(std::move(request), this, connectionId);
    mPool->start([handler, session]() { handler(*session); });
}

void HttpAcceptor::deliverReply(quint64 connectionId, const QByteArray &message)
{
    HttpConnection *connection = mConnections.value(connectionId);
    if (!connection) {
        qDebug() << "HTTP reply dropped: its connection has closed";
        return;
    }
    connection->sendReply(message);
}
