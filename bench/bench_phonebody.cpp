// What one large request costs the phone's command server in memory: 200 MB bodies sent over
// loopback to an unknown route, to an upload route (multipart, as the phone uploads a video), to
// a form route and to a GET route, each followed by the rise of the process's peak resident size
// (VmHWM) over its level before the first one, the size of the reply, and for the upload whether
// the stored file is byte for byte what was sent. Figures are printed, not checked.
//
// bench_phonebody [megabytes per body, default 200]

#include "remote/httprouter.h"
#include "testenv.h"

#include "procstatus.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

void silentMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

qint64 peakKiB()
{
    return statusKib("VmHWM:");
}

// The body's bytes: a pattern that repeats only every 251 bytes, with line ends and dashes in
// it, made a slice at a time so that the client holds no more than one slice.
QByteArray slice(qint64 offset, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = "\r\n-ab\0PK"[((offset + i) % 251) % 8];
    return bytes;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Sends head, then `bodyBytes` of the pattern, then tail, on a blocking socket of its own
// thread, and reads the reply up to the server's close or the reply's Content-Length.
QByteArray exchange(quint16 port, const QByteArray &head, qint64 bodyBytes, const QByteArray &tail,
                    QByteArray *sha)
{
    QByteArray reply;
    std::thread client([&]() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        bool ok = sendAll(fd, head);
        for (qint64 at = 0; ok && at < bodyBytes; at += 1 << 20) {
            const QByteArray part = slice(at, int(qMin<qint64>(1 << 20, bodyBytes - at)));
            hash.addData(part);
            ok = sendAll(fd, part);
        }
        ok = ok && sendAll(fd, tail);
        if (sha)
            *sha = hash.result().toHex();
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            reply.append(buffer, int(n));
            const int end = reply.indexOf("\r\n\r\n");
            const int length = reply.indexOf("Content-Length: ");
            if (end > 0 && length > 0) {
                const qint64 expected = reply.mid(length + 16, reply.indexOf('\r', length) - length - 16).toLongLong();
                if (reply.size() >= end + 4 + expected)
                    break;
            }
        }
        ::close(fd);
    });
    client.join();
    return reply;
}

QByteArray fileSha(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

void report(const char *what, qint64 baseKiB, const QByteArray &reply)
{
    const int end = reply.indexOf("\r\n\r\n");
    std::printf("%-44s peak +%6.1f MB   reply %s, body %lld bytes\n", what, (peakKiB() - baseKiB) / 1024.0,
                reply.isEmpty() ? "none" : reply.left(reply.indexOf('\r')).constData(),
                end < 0 ? 0LL : qint64(reply.size() - end - 4));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 200;
    const qint64 bytes = megabytes * 1024 * 1024;
    TestEnv env;
    qInstallMessageHandler(silentMessages);

    HttpRouter router(env.dataDir());
    router.setListenAddress(QHostAddress::LocalHost);
    router.addGetRoute(QStringLiteral("/heartbeat"), [](const QString &, QString &, QMap<QString, QString> &) {});
    router.addPostRoute(QStringLiteral("/files/video"), [](const QString &, QString &, QMap<QString, QString> &) {});
    if (!router.listen(0)) {
        std::printf("bench_phonebody: cannot listen on 127.0.0.1\n");
        return 1;
    }
    const quint16 port = router.serverPort();
    exchange(port, "GET /heartbeat?type=1 HTTP/1.1\r\n\r\n", 0, QByteArray(), nullptr);
    const qint64 base = peakKiB();
    std::printf("%lld MB bodies over loopback; peak resident size before: %.1f MB\n", megabytes, base / 1024.0);

    const QByteArray length = QByteArray::number(bytes);
    report("POST to an unknown route",
           base, exchange(port, "POST /nowhere HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n", bytes,
                          QByteArray(), nullptr));

    const QByteArray boundary = "----PhoneBoundary7MA4YWxkTrZu0gW";
    const QByteArray partHead = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"lesson.mp4\"\r\n"
                                "Content-Type: video/mp4\r\n\r\n";
    const QByteArray partTail = "\r\n--" + boundary + "--\r\n";
    QByteArray sent;
    const QByteArray uploadReply = exchange(
        port,
        "POST /files/video HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
            "\r\nContent-Length: " + QByteArray::number(partHead.size() + bytes + partTail.size()) + "\r\n\r\n" +
            partHead,
        bytes, partTail, &sent);
    report("multipart upload to /files/video", base, uploadReply);
    const QByteArray stored = fileSha(env.dataDir() + QStringLiteral("/files/video/lesson.mp4"));
    std::printf("%-44s %s\n", "stored file byte for byte as sent",
                stored == sent ? "yes" : qPrintable(QStringLiteral("NO (%1 vs %2)").arg(QString::fromLatin1(stored), QString::fromLatin1(sent))));

    report("form POST to /files/video", base,
           exchange(port, "POST /files/video HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n", bytes,
                    QByteArray(), nullptr));
    report("GET /heartbeat with a body", base,
           exchange(port, "GET /heartbeat?type=1 HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n", bytes,
                    QByteArray(), nullptr));
    return 0;
}
