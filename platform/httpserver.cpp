/*
 * Owns the network thread, the handler pool and the acceptor that does the serving. Settings and
 * peer calls go straight to the acceptor on the caller's thread, while binding, reading the port
 * and both halves of the shutdown run on the network thread as the caller blocks. Those blocking
 * calls would deadlock if made from the network thread itself, so a quick handler must not make
 * them.
 */
#include "platform/httpserver.h"

#include <QDebug>
#include <QMetaObject>

HttpServer::HttpServer(int handlerThreads, QObject *parent)
    : QObject(parent), mAcceptor(new HttpAcceptor(&mPool))
{
    mPool.setMaxThreadCount(handlerThreads);
    mNetworkThread.setObjectName(QStringLiteral("http-network"));
    // Given no parent, as Qt refuses to move an object that has one; hence the delete by hand in
    // the destructor.
    mAcceptor->moveToThread(&mNetworkThread);
    mNetworkThread.start();
}

HttpServer::~HttpServer()
{
    QMetaObject::invokeMethod(
        mAcceptor, [this]() { mAcceptor->stopListening(); }, Qt::BlockingQueuedConnection);
    // Replies of the handlers still running reach their connections before these close.
    mPool.waitForDone();
    QMetaObject::invokeMethod(
        mAcceptor, [this]() { mAcceptor->closeAll(); }, Qt::BlockingQueuedConnection);
    mNetworkThread.quit();
    mNetworkThread.wait();
    // Once the thread has ended, no event can be running in the acceptor, so this thread may
    // delete it.
    delete mAcceptor;
}

void HttpServer::setBodyBound(HttpAcceptor::BodyBound bound)
{
    mAcceptor->setBodyBound(std::move(bound));
}

void HttpServer::setRequestHandler(RequestHandler handler, QuickTest quick)
{
    mAcceptor->setRequestHandler(std::move(handler), std::move(quick));
}

void HttpServer::setLimits(const HttpServerLimits &limits)
{
    mAcceptor->setLimits(limits);
}

void HttpServer::offerPeerInUse(const QString &address)
{
    mAcceptor->offerPeerInUse(address);
}

void HttpServer::notePeerHeard(const QString &address)
{
    mAcceptor->notePeerHeard(address);
}

QString HttpServer::peerInUse() const
{
    return mAcceptor->peerInUse();
}

void HttpServer::setPeerInUse(const QString &address)
{
    mAcceptor->setPeerInUse(address);
}

HttpServerLimits HttpServer::limits() const
{
    return mAcceptor->limits();
}

bool HttpServer::listen(quint16 port)
{
    if (QThread::currentThread() != thread()) {
        qWarning() << "HTTP listen refused: called from another thread than the server's";
        return false;
    }
    // The lambda may capture these locals by reference because the blocking call returns only
    // after it has run.
    bool ok = false;
    const QHostAddress address = mListenAddress;
    QMetaObject::invokeMethod(
        mAcceptor, [&]() { ok = mAcceptor->listen(address, port); }, Qt::BlockingQueuedConnection);
    return ok;
}

quint16 HttpServer::serverPort() const
{
    quint16 port = 0;
    QMetaObject::invokeMethod(
        mAcceptor, [&]() { port = mAcceptor->serverPort(); }, Qt::BlockingQueuedConnection);
    return port;
}
