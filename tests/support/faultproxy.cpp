/*
 * Relays HTTP requests to a local server and can spoil the answers on their way back. Client bytes
 * gather in a buffer for each connection until takeRequest() finds a whole request, forward()
 * passes it on over a server connection of its own, and answer() either writes the response back
 * or applies a rule. Rules are looked up only after the exchange with the server has ended, so a
 * fault doesn't keep the request from the server. The busy flag holds back a connection's next
 * request until the current one is answered.
 */
#include "faultproxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <sys/socket.h>

namespace {

// The length an HTTP head announces, -1 when it names none.
qint64 contentLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        // Trimming removes the '\r' left by the split, and the name is compared in lower case
        // because HTTP header names ignore case.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:"))
            return trimmed.mid(int(qstrlen("content-length:"))).trimmed().toLongLong();
    }
    return -1;
}

// Whether `buffer` holds a whole message (head and the body its head announces).
qint64 wholeMessageSize(const QByteArray &buffer)
{
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return -1;
    // A head without a length counts as having no body. With the blank line at 100 and a length of
    // 20, the message is 100 + 4 + 20 = 124 bytes; more bytes in the buffer belong to the next
    // message.
    const qint64 length = qMax<qint64>(0, contentLength(buffer.left(end)));
    const qint64 size = end + 4 + length;
    return buffer.size() >= size ? size : -1;
}

void resetConnection(QTcpSocket *socket)
{
    // Lingering switched on with a time of 0 makes the close send a reset instead of an orderly
    // end. It has to be set before abort(), which closes the descriptor.
    const linger abrupt{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    socket->abort();
}

} // namespace

FaultProxy::FaultProxy(quint16 serverPort, QObject *parent) : QObject(parent), mServerPort(serverPort)
{
    connect(&mServer, &QTcpServer::newConnection, this, &FaultProxy::onNewConnection);
}

FaultProxy::~FaultProxy() = default;

bool FaultProxy::listen()
{
    return mServer.listen(QHostAddress::LocalHost, 0);
}

void FaultProxy::fail(const QString &suffix, Fault fault, int times)
{
    mRules.append({suffix, fault, times});
}

void FaultProxy::onNewConnection()
{
    while (QTcpSocket *client = mServer.nextPendingConnection()) {
        // Makes the socket the proxy's child instead of the server's: mServer is destroyed after
        // mClients, and the socket must not go with it, as its disconnected handler uses that map.
        client->setParent(this);
        mClients.insert(client, Client());
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onClientData(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            mClients.remove(client);
            client->deleteLater();
        });
    }
}

bool FaultProxy::takeRequest(QByteArray &buffer, QByteArray *request, QString *path)
{
    const qint64 size = wholeMessageSize(buffer);
    if (size < 0)
        return false;
    *request = buffer.left(int(size));
    buffer.remove(0, int(size));
    const QList<QByteArray> first = request->left(request->indexOf("\r\n")).split(' ');
    const QByteArray target = first.size() > 1 ? first.at(1) : QByteArray();
    // The query is cut off so that a rule's suffix is compared with the end of the path:
    // "/exam/answer.htm?id=5" gives "/exam/answer.htm".
    const int query = target.indexOf('?');
    *path = QString::fromLatin1(query < 0 ? target : target.left(query));
    return true;
}

// One request at a time per connection, as a keep-alive client sends them.
void FaultProxy::onClientData(QTcpSocket *client)
{
    auto it = mClients.find(client);
    if (it == mClients.end())
        return;
    // Bytes are kept even while a request is under way; answer() calls this method again later to
    // look at them.
    it->buffer.append(client->readAll());
    if (it->busy)
        return;
    QByteArray request;
    QString path;
    if (!takeRequest(it->buffer, &request, &path))
        return;
    it->busy = true;
    forward(client, request, path);
}

void FaultProxy::forward(QTcpSocket *client, const QByteArray &request, const QString &path)
{
    auto *server = new QTcpSocket(this);
    auto response = std::make_shared<QByteArray>();
    // Several signals can end one exchange, such as a complete response followed by the
    // disconnect. The copies of finish share this flag, so only the first of them answers.
    auto done = std::make_shared<bool>(false);
    const QPointer<QTcpSocket> to(client);
    const auto finish = [this, server, response, done, to, path] {
        if (*done)
            return;
        *done = true;
        server->deleteLater();
        // The client may have gone in the meantime, in which case the pointer is null and the
        // response is dropped. If the server can't be reached, the response passed on is empty.
        if (to)
            answer(to, *response, path);
    };
    connect(server, &QTcpSocket::connected, server, [server, request] { server->write(request); });
    connect(server, &QTcpSocket::readyRead, server, [server, response, finish] {
        response->append(server->readAll());
        if (wholeMessageSize(*response) >= 0)
            finish();
    });
    connect(server, &QTcpSocket::disconnected, server, finish);
    connect(server, &QAbstractSocket::errorOccurred, server, finish);
    server->connectToHost(QHostAddress::LocalHost, mServerPort);
}

void FaultProxy::answer(QTcpSocket *client, const QByteArray &response, const QString &path)
{
    Rule *rule = nullptr;
    for (Rule &r : mRules) {
        // The first matching rule with a count left wins. Used-up rules stay in the list but are
        // passed over, so two rules for one suffix take effect one after the other.
        if (r.times > 0 && path.endsWith(r.suffix)) {
            rule = &r;
            break;
        }
    }
    if (!rule) {
        client->write(response);
        auto it = mClients.find(client);
        if (it != mClients.end()) {
            it->busy = false;
            // The next request of the connection may already wait.
            QTimer::singleShot(0, client, [this, client] { onClientData(client); });
        }
        return;
    }
    --rule->times;
    mFaulted << path;
    switch (rule->fault) {
    case ResetAfterForward:
        resetConnection(client);
        break;
    case EmptyOkAfterForward:
        client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 0\r\n\r\n");
        client->disconnectFromHost();
        break;
    case GarbledOkAfterForward: {
        const QByteArray body = "<html>\x01\x7f gateway ok";
        // The length is that of the real body, so the client gets a complete HTTP message and
        // stumbles only over its content.
        client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        client->disconnectFromHost();
        break;
    }
    // The connection stays busy, so further requests on it are buffered but not forwarded.
    case HoldAfterForward:
        break;
    }
}
