#pragma once

#include "platform/httpacceptor.h"
#include "platform/httpserverlimits.h"

#include <QHostAddress>
#include <QObject>
#include <QThread>
#include <QThreadPool>

// The HTTP/1.1 server kit under the phone's command server: connections are served on a network
// thread of the kit's own, and each complete request is handed to the request handler on a pool
// of handler threads (a quick one on the network thread), which reply through the HttpSession
// they are given. Requests are parsed by
// http-parser; keep-alive and pipelining follow HTTP/1.1, and a connection idle for the time-out
// is closed. Replies carry one fixed head (HttpSession::replyHead).
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using RequestHandler = HttpAcceptor::RequestHandler;
    using QuickTest = HttpAcceptor::QuickTest;

    explicit HttpServer(int handlerThreads, QObject *parent = nullptr);
    // Stops listening, waits for the handlers that run, then closes every connection.
    ~HttpServer() override;

    // Set before listening. A request that `quick` accepts is handled on the network thread
    // without the hop to a handler thread and back: a handler that may wait must never be
    // given such a request, as every connection waits with it.
    void setRequestHandler(RequestHandler handler, QuickTest quick = QuickTest());
    // Decides each request's body bound from its head, within the limits' bound: a request whose
    // body would pass it is answered 413 as soon as that is known (its declared length, or the
    // bytes of a body without one) and its connection closed. Set before listening.
    void setBodyBound(HttpAcceptor::BodyBound bound);
    // The address listen() binds: every local address unless set.
    void setListenAddress(const QHostAddress &address) { mListenAddress = address; }
    void setLimits(const HttpServerLimits &limits);
    HttpServerLimits limits() const;
    // The phone in use, by its own address (HttpSession::peerAddress): served at the total bound
    // whatever the others hold. Thread-safe, as are the three below (HttpAcceptor's).
    void setPeerInUse(const QString &address);
    void offerPeerInUse(const QString &address);
    void notePeerHeard(const QString &address);
    QString peerInUse() const;

    // True when the port was bound. Only on the thread that created the server: a call from any
    // other thread is refused.
    bool listen(quint16 port);
    // The port bound last, 0 before any.
    quint16 serverPort() const;

private:
    QThread mNetworkThread;
    QThreadPool mPool;
    HttpAcceptor *mAcceptor;
    QHostAddress mListenAddress{QHostAddress::Any};
};
