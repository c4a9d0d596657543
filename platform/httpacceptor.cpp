#include "platform/httpacceptor.h"

#include "platform/httpconnection.h"
#include "platform/httpsession.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

HttpAcceptor::HttpAcceptor(QThreadPool *pool) : mPool(pool) {}

HttpAcceptor::~HttpAcceptor()
{
    closeAll();
    stopListening();
}

void HttpAcceptor::setRequestHandler(RequestHandler handler)
{
    QMutexLocker lock(&mLock);
    mHandler = std::move(handler);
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
    for (HttpConnection *connection : connections) {
        connection->disconnect(this);
        delete connection;
    }
}

void HttpAcceptor::onNewConnection(QTcpServer *server)
{
    const HttpServerLimits limits = this->limits();
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        const quint64 id = mNextId++;
        auto *connection = new HttpConnection(socket, id, this, limits);
        mConnections.insert(id, connection);
        connect(connection, &HttpConnection::closed, this, [this](quint64 closedId) {
            if (HttpConnection *gone = mConnections.take(closedId))
                gone->deleteLater();
        });
    }
}

void HttpAcceptor::dispatch(const QSharedPointer<HttpSession> &session)
{
    RequestHandler handler;
    {
        QMutexLocker lock(&mLock);
        handler = mHandler;
    }
    if (!handler)
        return;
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
