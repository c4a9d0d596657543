// The teacher's phone app on loopback, for driving the program without a phone: it sends the
// discovery word, a command route with its parameters, or a file upload to the program on this
// machine and prints what comes back. It talks to loopback addresses only.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTextStream>
#include <QUdpSocket>
#include <QUrl>

namespace {

// Built on first use and kept until the program ends. The stream buffers its text, so callers
// finish with Qt::endl, which also flushes it.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// The same value has to stand in the Content-Type header and in the body. In the body two hyphens
// go before it, and two more follow it at the closing delimiter.
const QByteArray kUploadBoundary = "----FakePhoneBoundary4f1c2a9e";

// "key=value" arguments as the phone encodes them: every byte outside the unreserved set escaped.
QByteArray encodedPairs(const QStringList &pairs)
{
    // With no arguments the result is empty, which main uses to leave the question mark off a GET.
    QByteArrayList encoded;
    for (const QString &pair : pairs) {
        // Only the first equals sign splits the argument: "a=b=c" becomes key "a" with value
        // "b=c", sent as a=b%3Dc. An argument without one is sent as a key with an empty value,
        // "a=".
        const int equals = pair.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? pair : pair.left(equals);
        const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        encoded << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded.join('&');
}

// Adds the leading slash when it is missing, so "play" and "/play" give the same target. The route
// is not percent-encoded here, unlike the values.
QByteArray routeOf(const QString &route)
{
    const QByteArray bytes = route.toUtf8();
    return bytes.startsWith('/') ? bytes : '/' + bytes;
}

QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &host,
                   const QByteArray &contentType, const QByteArray &body)
{
    // "Connection: close" asks the server to hang up after its reply, which is how exchange()
    // finds the end of a reply that states no length.
    QByteArray text = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
    if (!contentType.isEmpty())
        text += "Content-Type: " + contentType + "\r\n";
    // A POST states its length even when the body is empty, as "Content-Length: 0". A GET carries
    // no body here, so it gets no such line.
    if (method == "POST")
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// One exchange: the whole reply as received, head and body, or empty on failure.
QByteArray exchange(const QHostAddress &address, quint16 port, const QByteArray &bytes, int timeoutMs,
                    QString *why)
{
    // One deadline covers connecting, sending and receiving together, so a slow connection leaves
    // less time for the reply.
    QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(address, port);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        *why = socket.errorString();
        return {};
    }
    // This only queues the bytes. No event loop runs in this program, so the waitForReadyRead
    // calls below are what get them sent.
    socket.write(bytes);
    QByteArray reply;
    // Minus one means the full size of the reply is not known yet; the loop then runs until the
    // connection closes or the time is up.
    qint64 expected = -1;
    while (!deadline.hasExpired()) {
        if (expected >= 0 && reply.size() >= expected)
            break;
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // A failed wait means either time out or a closed connection. A closed one ends the
            // reply; otherwise the loop condition decides whether any time is left.
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        reply += socket.readAll();
        const int headEnd = reply.indexOf("\r\n\r\n");
        // Searched again after each read, since the head may arrive in pieces; once the length is
        // known this is skipped.
        if (expected < 0 && headEnd >= 0) {
            for (const QByteArray &line : reply.left(headEnd).split('\n')) {
                // The total counts the head, the four bytes of the blank line and the body: a head
                // of 80 bytes with a length of 20 gives 104. The name with its colon is 15
                // characters, and trimmed() drops the carriage return that splitting at the line
                // feed leaves behind.
                if (line.toLower().startsWith("content-length:"))
                    expected = headEnd + 4 + line.mid(15).trimmed().toLongLong();
            }
        }
    }
    // Picks up bytes that were still buffered when the loop ended. A reply cut short by the
    // deadline is returned as far as it came; only an empty one counts as failure.
    reply += socket.readAll();
    if (reply.isEmpty())
        *why = QStringLiteral("no reply");
    return reply;
}

// Sends the word once, without repeating it, and returns the content of the first valid datagram
// that comes back to this socket.
QByteArray discover(const QHostAddress &address, quint16 port, int timeoutMs, QString *why)
{
    QUdpSocket socket;
    // The socket has to be bound in the same address family as the target, or it could not send to
    // it. Port 0 lets the system choose a free port.
    const QHostAddress local(address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::LocalHostIPv6
                                                                                 : QHostAddress::LocalHost);
    if (!socket.bind(local, 0)) {
        *why = socket.errorString();
        return {};
    }
    socket.writeDatagram(QByteArray("vesmal"), address, port);
    QDeadlineTimer deadline(timeoutMs);
    while (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        // An invalid datagram is passed over, and the wait goes on with what is left of the time.
        if (datagram.isValid())
            return datagram.data();
        if (deadline.hasExpired())
            break;
    }
    *why = QStringLiteral("no answer");
    return {};
}

// Loopback only: the tool is for this machine, never for a LAN or public host.
bool loopbackAddress(const QString &host, QHostAddress *address)
{
    if (host == QLatin1String("localhost")) {
        *address = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    const QHostAddress parsed(host);
    if (parsed.isNull() || !parsed.isLoopback())
        return false;
    *address = parsed;
    return true;
}

} // namespace

// Exits with 0 when something came back, 1 when nothing did, and 2 for bad arguments or an
// unreadable upload file. The HTTP status is not examined, so an error page from the program also
// ends in 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-phone"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The phone app on loopback: sends a command to the program on this machine and prints the reply.\n"
        "\n"
        "  discover                       the discovery word \"vesmal\" by UDP\n"
        "  get <route> [key=value ...]    a GET with the values in the query\n"
        "  post <route> [key=value ...]   a POST with the values as a form body\n"
        "  upload <route> <file>          a POST of the file as multipart/form-data\n"
        "\n"
        "Values are percent-encoded as the phone sends them. Example:\n"
        "  fake-phone get /play type=ppt filename=/files/ppt/lesson.pptx"));
    parser.addHelpOption();
    const QCommandLineOption hostOption(
        QStringLiteral("host"), QStringLiteral("Loopback address of the program (default 127.0.0.1)."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port of the command server (default 8792)."),
                                        QStringLiteral("port"), QStringLiteral("8792"));
    const QCommandLineOption udpPortOption(QStringLiteral("udp-port"),
                                           QStringLiteral("Port of the discovery (default 7755)."),
                                           QStringLiteral("port"), QStringLiteral("7755"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("How long to wait for the reply (default 10000)."),
                                           QStringLiteral("ms"), QStringLiteral("10000"));
    parser.addOptions({hostOption, portOption, udpPortOption, timeoutOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("discover, get, post or upload."));
    // Prints the help or reports an unknown option and exits by itself in those cases, so the code
    // below sees only options that parsed.
    parser.process(app);

    QStringList args = parser.positionalArguments();
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    bool portOk = false;
    bool udpOk = false;
    bool timeoutOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const uint udpPort = parser.value(udpPortOption).toUInt(&udpOk);
    const int timeoutMs = parser.value(timeoutOption).toInt(&timeoutOk);
    // Keeping both ports within 1 to 65535 makes the later casts to quint16 exact. A timeout above
    // zero matters too, because Qt takes a negative one as "wait forever".
    if (!portOk || port == 0 || port > 65535 || !udpOk || udpPort == 0 || udpPort > 65535 || !timeoutOk ||
        timeoutMs <= 0) {
        err() << "fake-phone: invalid --port, --udp-port or --timeout" << Qt::endl;
        return 2;
    }
    QHostAddress address;
    if (!loopbackAddress(parser.value(hostOption), &address)) {
        err() << "fake-phone: refused " << parser.value(hostOption)
              << ": only loopback addresses (127.0.0.1, ::1, localhost)" << Qt::endl;
        return 2;
    }
    const QByteArray hostHeader =
        (address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + address.toString().toLatin1() + ']'
                                                             : address.toString().toLatin1()) +
        ':' + QByteArray::number(port);

    QString why;
    QByteArray reply;
    if (command == QLatin1String("discover") && args.isEmpty()) {
        reply = discover(address, quint16(udpPort), timeoutMs, &why);
    } else if ((command == QLatin1String("get") || command == QLatin1String("post")) && !args.isEmpty()) {
        // The route has to be taken off the list first; what remains is then encoded as the
        // values.
        const QByteArray route = routeOf(args.takeFirst());
        const QByteArray values = encodedPairs(args);
        const QByteArray bytes =
            command == QLatin1String("get")
                ? request("GET", values.isEmpty() ? route : route + '?' + values, hostHeader, {}, {})
                : request("POST", route, hostHeader, "application/x-www-form-urlencoded", values);
        reply = exchange(address, quint16(port), bytes, timeoutMs, &why);
    } else if (command == QLatin1String("upload") && args.size() == 2) {
        QFile file(args.at(1));
        if (!file.open(QIODevice::ReadOnly)) {
            err() << "fake-phone: cannot read " << args.at(1) << ": " << file.errorString() << Qt::endl;
            return 2;
        }
        // One part holding the file: delimiter, part headers, blank line, content, closing
        // delimiter. Only the file's name is sent, not its folder.
        const QByteArray body =
            "--" + kUploadBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
            QFileInfo(file).fileName().toUtf8() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
            file.readAll() + "\r\n--" + kUploadBoundary + "--\r\n";
        reply = exchange(address, quint16(port),
                         request("POST", routeOf(args.at(0)), hostHeader,
                                 "multipart/form-data; boundary=" + kUploadBoundary, body),
                         timeoutMs, &why);
    } else {
        // Prints the usage and ends the process with code 2, so the lines below run only after one
        // of the commands above. Surplus or missing arguments land here as well.
        parser.showHelp(2);
    }

    if (reply.isEmpty()) {
        err() << "fake-phone: " << why << Qt::endl;
        return 1;
    }
    out() << QString::fromUtf8(reply) << Qt::endl;
    return 0;
}
