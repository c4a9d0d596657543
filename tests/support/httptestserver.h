#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests: answers from a route table (method and path),
// records every request, and can delay, stall, fail or redirect a route. Unknown routes get 404.
class HttpTestServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
        // The query's values, then those of a form body, decoded ("+" as a blank); later ones win.
        QMap<QString, QString> form;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Milliseconds before the answer goes out; -1 never answers.
        int delayMs = 0;
        // Sends the head and this many bytes of the body, then nothing more (the connection stays
        // open); -1 sends everything.
        int stallAfterBytes = -1;
        // Sends the head and this many bytes of the body, then closes the connection; -1 sends
        // everything.
        int dropAfterBytes = -1;
        // Sends the body in pieces of this many bytes (-1: all at once), pieceDelayMs apart, so
        // that a client sees the transfer in steps even when it reads late on a loaded machine.
        int pieceBytes = -1;
        int pieceDelayMs = 0;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit HttpTestServer(QObject *parent = nullptr);
    ~HttpTestServer() override;

    // Listens on 127.0.0.1 at `port`, or at a free port for 0.
    bool listen(quint16 port = 0);
    quint16 port() const { return mServer.serverPort(); }
    // "http://127.0.0.1:<port>" + path.
    QUrl url(const QString &path) const;

    void route(const QByteArray &method, const QString &path, const Response &response);
    void route(const QByteArray &method, const QString &path, Handler handler);
    // A GET route answering with a redirect to location (absolute or relative, as given).
    void redirect(const QString &path, const QByteArray &location, int status = 302);

    QList<Request> requests() const { return mRequests; }
    // How many requests asked for path.
    int count(const QString &path) const;
    void clearRequests() { mRequests.clear(); }

Q_SIGNALS:
    void requestReceived(const HttpTestServer::Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    static void send(QTcpSocket *socket, const Response &response);
    static void sendPieces(QTcpSocket *socket, const QByteArray &rest, int pieceBytes, int delayMs);

    QTcpServer mServer;
    QHash<QString, Handler> mRoutes;
    QList<Request> mRequests;
    QHash<QTcpSocket *, QByteArray> mBuffers;
};
