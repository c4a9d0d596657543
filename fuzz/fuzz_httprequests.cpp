// The HTTP kit's request parsing: a real server on loopback, fed one input as a client sends it,
// in chunks (split requests) that may hold several requests (pipelining), then the client's end
// of sending. Every request that reaches the handler must be one the kit promises to pass:
// a served method, headers and body within the bounds.
// Input: byte 0 chooses the chunking, the rest is what the client sends.

#include "fuzzkit.h"

#include "platform/httprequestbody.h"
#include "platform/httpserver.h"
#include "platform/httpsession.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

HttpServerLimits fuzzLimits()
{
    HttpServerLimits limits;
    limits.maxHeaderBytes = 2048;
    limits.maxBodyBytes = 8192;
    limits.idleTimeoutMs = 5000;
    return limits;
}

void checkRequest(HttpSession &session)
{
    const HttpServerLimits limits = fuzzLimits();
    const QString method = session.requestMethod();
    FUZZ_CHECK(method == QLatin1String("GET") || method == QLatin1String("POST") ||
               method == QLatin1String("OPTIONS") || method == QLatin1String("PUT"));
    // Headers are counted in bytes as received; decoded text is never longer in UTF-16 units.
    qint64 headerChars = session.requestUrl().size();
    const QMap<QString, QString> headers = session.requestHeader();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        headerChars += it.key().size() + it.value().size();
    FUZZ_CHECK(headerChars <= limits.maxHeaderBytes);
    const QByteArray body = session.requestBody();
    FUZZ_CHECK(body.size() == session.requestBodySize());
    FUZZ_CHECK(body.size() <= limits.maxBodyBytes);
    session.requestUrlPath();
    session.requestUrlQuery();
    session.replyText(QStringLiteral("ok"));
}

HttpServer &server()
{
    static HttpServer *s = [] {
        auto *created = new HttpServer(2);
        created->setListenAddress(QHostAddress(QHostAddress::LocalHost));
        created->setLimits(fuzzLimits());
        created->setRequestHandler(checkRequest);
        if (!created->listen(0))
            fuzzkit::fail("the server could not listen on loopback", __FILE__, __LINE__);
        return created;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 1)
        return 0;
    const quint16 port = server().serverPort();
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    FUZZ_CHECK(client.waitForConnected(5000));
    for (const QByteArray &piece : fuzzkit::chunks(stream, data[0])) {
        if (client.state() != QAbstractSocket::ConnectedState)
            break;
        client.write(piece);
        client.waitForBytesWritten(1000);
    }
    // The end of sending: the server answers what it has and closes.
    if (client.state() == QAbstractSocket::ConnectedState)
        ::shutdown(int(client.socketDescriptor()), SHUT_WR);
    QByteArray replies;
    QElapsedTimer waited;
    waited.start();
    while (client.state() != QAbstractSocket::UnconnectedState && waited.elapsed() < 10000) {
        client.waitForReadyRead(100);
        replies += client.readAll();
    }
    replies += client.readAll();
    // A connection the server never ends is a connection it leaks.
    FUZZ_CHECK(client.state() == QAbstractSocket::UnconnectedState);
    FUZZ_CHECK(replies.isEmpty() || replies.startsWith("HTTP/1.1 "));
    return 0;
}
