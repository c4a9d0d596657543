#pragma once

#include "platform/httpserverlimits.h"
#include "platform/httpsession.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>

#include <functional>
#include <memory>

class HttpConnection;
class HttpSpool;
class QSocketNotifier;
class QTcpServer;
class QThreadPool;

// The network side of the server kit, living on the kit's own thread: the listening sockets,
// the open connections by id (their descriptors in one epoll set, which the thread's event loop
// watches as one descriptor: a turn of the loop serves every connection that is ready), the hand-over of
// complete requests to the handler pool and the way back of their replies. A request that the quick test
// accepts is handled on this thread at once instead, and its reply written before the next read. A reply for
// a connection that has gone meanwhile is dropped.
class HttpAcceptor : public QObject
{
    Q_OBJECT
public:
    using RequestHandler = std::function<void(HttpSession &)>;
    // Whether a request may be handled on the network thread: only for handlers that never wait
    // (no disk, no lock held long, no network), since every connection waits for them.
    using QuickTest = std::function<bool(const HttpSession::Request &)>;

    // The bound of a request's body, decided from its head (-1: the server's bound alone).
    using BodyBound = std::function<qint64(const HttpSession::Request &head)>;

    explicit HttpAcceptor(QThreadPool *pool);
    ~HttpAcceptor() override;

    // Thread-safe; they apply to requests and connections that come after.
    void setRequestHandler(RequestHandler handler, QuickTest quick = QuickTest());
    void setLimits(const HttpServerLimits &limits);
    HttpServerLimits limits() const;
    void setBodyBound(BodyBound bound);
    qint64 bodyBoundFor(const HttpSession::Request &head) const;
    // The phone in use, by its own address (addressText, never its /64: a student's device may
    // share the phone's network): at the total bound it is served whatever the others hold, its
    // connections never give way to another's, and they count apart from its network's.
    void setPeerInUse(const QString &address);
    QString peerInUse() const;
    // A peer's first exchange with the PC (its first heartbeat, the discovery it answered): it
    // becomes the phone in use unless another phone in use was heard within kPhoneQuietMs, so a
    // phone is served from its first beat, not only from its first command, and a live phone
    // in use is not taken over by another's beats.
    void offerPeerInUse(const QString &address);
    // Any request of the address: the phone in use is heard.
    void notePeerHeard(const QString &address);
    // The phone beats every few seconds: one silent this long has gone (or changed address).
    static constexpr qint64 kPhoneQuietMs = 20000;

    // On the acceptor's thread.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    void stopListening();
    void closeAll();
    // A complete request of the connection: handled here when it is quick, else on the pool.
    void dispatch(quint64 connectionId, HttpSession::Request &&request);
    void deliverReply(quint64 connectionId, const QByteArray &message);
    // Where connections read into: one slice, shared by all (they read on this thread only).
    QByteArray &readBuffer() { return mReadBuffer; }
    // An accepted connection's descriptor, taken over.
    void takeConnection(qintptr descriptor);

    // The key under which a peer's connections are counted: its IPv4 address (also when mapped
    // into IPv6), or the /64 network of its IPv6 address: one host makes as many IPv6 addresses
    // of its network as it likes, so they count as one peer.
    static QString peerKey(const QHostAddress &address);
    // The address as one text: an IPv4 address also when mapped into IPv6.
    static QString addressText(const QHostAddress &address);

private:
    bool openEpoll();
    void serveReadyConnections();
    void onConnectionClosed(quint64 id);
    void checkDeadlines();
    // Logs refused connections at most once a minute, with how many went since the last line.
    void noteRefusal(const QString &peer, const QString &why);
    // At the total bound: the peer in use is always served, by closing a connection of the peer
    // that holds the most; else a peer with no connection yet is always served, and one holding fewer
    // than its fair share (the bound over the peers connected, the newcomer among them) is
    // served while another holds more than one connection beyond it, by closing a connection of
    // the peer that holds the most, of any kind (idle ones first, then those quiet longest).
    // False when the newcomer is not served.
    bool makeRoomFor(const QString &peer, int fromPeer, const HttpServerLimits &limits);

    QThreadPool *const mPool;
    mutable QMutex mLock;
    RequestHandler mHandler;
    QuickTest mQuick;
    BodyBound mBodyBound;
    QString mPeerInUse;
    QElapsedTimer mPeerInUseHeard;
    HttpServerLimits mLimits;
    // The room of the bodies in temporary files, shared by all connections (made anew with new
    // limits; bodies keep the one they started with).
    std::shared_ptr<HttpSpool> mSpool;

    QList<QTcpServer *> mServers;
    int mEpoll = -1;
    QSocketNotifier *mEpollNotifier = nullptr;
    QByteArray mReadBuffer;
    QHash<quint64, HttpConnection *> mConnections;
    // Open connections per peer key, and each connection's key.
    QHash<QString, int> mPerPeer;
    QHash<quint64, QString> mPeerOf;
    quint64 mNextId = 1;
    // Runs while connections are open: their head deadlines and idle time-outs.
    QTimer mDeadlineSweep;
    QElapsedTimer mLastRefusalLog;
    int mRefusedSinceLog = 0;
};
