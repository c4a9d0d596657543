#pragma once

#include "platform/httpserverlimits.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>

#include <functional>

class HttpConnection;
class HttpSession;
class QTcpServer;
class QThreadPool;

// The network side of the server kit, living on the kit's own thread: the listening sockets,
// the open connections by id, the hand-over of complete requests to the handler pool and the
// way back of their replies. A reply for a connection that has gone meanwhile is dropped.
class HttpAcceptor : public QObject
{
    Q_OBJECT
public:
    using RequestHandler = std::function<void(HttpSession &)>;

    explicit HttpAcceptor(QThreadPool *pool);
    ~HttpAcceptor() override;

    // Thread-safe; they apply to requests and connections that come after.
    void setRequestHandler(RequestHandler handler);
    void setLimits(const HttpServerLimits &limits);
    HttpServerLimits limits() const;

    // On the acceptor's thread.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    void stopListening();
    void closeAll();
    void dispatch(const QSharedPointer<HttpSession> &session);
    void deliverReply(quint64 connectionId, const QByteArray &message);

private:
    void onNewConnection(QTcpServer *server);

    QThreadPool *const mPool;
    mutable QMutex mLock;
    RequestHandler mHandler;
    HttpServerLimits mLimits;

    QList<QTcpServer *> mServers;
    QHash<quint64, HttpConnection *> mConnections;
    quint64 mNextId = 1;
};
