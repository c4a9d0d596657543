#include "platform/httpacceptor.h"

#include "platform/httpconnection.h"
#include "platform/httpsession.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

namespace {

// How often open connections are checked against their deadlines: a connection closes at most
// this much after its time.
constexpr int kDeadlineSweepMs = 250;

} // namespace

HttpAcceptor::HttpAcceptor(QThreadPool *pool) : mPool(pool)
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
}

HttpServerLimits HttpAcceptor::limits() const
{
    QMutexLocker lock(&mLock);
    return mLimits;
}

bool HttpAcceptor::listen(const QHostAddress &address, quint16 port)
{
    auto *server = new QTcpServer(this);
    if (!server->listen(address, port)) {
        qDebug().noquote() << QStringLiteral("HTTP listen on %1:%2 failed: %3")
                                  .arg(address.toString())
                                  .arg(port)
                                  .arg(server->errorString());
        delete server;
        return false;
    }
    connect(server, &QTcpServer::newConnection, this, [this, server]() { onNewConnection(server); });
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

QString HttpAcceptor::peerKey(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

void HttpAcceptor::onNewConnection(QTcpServer *server)
{
    const HttpServerLimits limits = this->limits();
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        const QString peer = peerKey(socket->peerAddress());
        const int fromPeer = mPerPeer.value(peer);
        QString refusal;
        if (mConnections.size() >= limits.maxConnections)
            refusal = QStringLiteral("%1 connections open in all").arg(mConnections.size());
        else if (fromPeer >= limits.maxConnectionsPerPeer)
            refusal = QStringLiteral("%1 connections open from this address").arg(fromPeer);
        if (!refusal.isEmpty()) {
            socket->abort();
            delete socket;
            noteRefusal(peer, refusal);
            continue;
        }
        const quint64 id = mNextId++;
        auto *connection = new HttpConnection(socket, id, this, limits);
        mConnections.insert(id, connection);
        mPerPeer.insert(peer, fromPeer + 1);
        mPeerOf.insert(id, peer);
        connect(connection, &HttpConnection::closed, this, &HttpAcceptor::onConnectionClosed);
    }
    if (!mConnections.isEmpty() && !mDeadlineSweep.isActive())
        mDeadlineSweep.start();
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
