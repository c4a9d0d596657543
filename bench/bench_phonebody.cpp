// What one large request costs the phone's command server in memory: 200 MB bodies sent over
// loopback to an unknown route, to an upload route (multipart, as the phone uploads a video), to
// a form route and to a GET route, each followed by the rise of the process's peak resident size
// (VmHWM) over its level before the first one, the size of the reply, and for the upload whether
// the stored file is byte for byte what was sent. First of all, 256 connections (32 from each of 8
// loopback addresses) that each send a form POST's head and all but the last byte of a 1 MiB body,
// and hold it there: the rise of the resident size while they all wait (the bound is 64 MB:
// bodies are kept in memory only up to 64 KiB, the rest waits in spool files). Figures are
// printed, not checked.
//
// bench_phonebody [megabytes per body, default 200]

#include "remote/httprouter.h"
#include "testenv.h"

#include "procstatus.h"
#include "sendall.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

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
                const qint64 expected =
                    reply.mid(length + 16, reply.indexOf('\r', length) - length - 16).toLongLong();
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

// The resident size once it has stopped rising for a second (at most `limitMs`).
qint64 settledRssKiB(int limitMs)
{
    qint64 last = statusKib("VmRSS:");
    int steady = 0;
    for (int waited = 0; waited < limitMs && steady < 5; waited += 200) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const qint64 now = statusKib("VmRSS:");
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
    return last;
}

// 256 connections, each holding a form body of 1 MiB less one byte; the resident size's rise.
void heldBodies(quint16 port)
{
    constexpr int kAddresses = 8;
    constexpr int kPerAddress = 32;
    constexpr qint64 kBody = 1024 * 1024;
    const QByteArray head =
        "POST /files/video HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        QByteArray::number(kBody) + "\r\n\r\n";
    const QByteArray body = "type=" + QByteArray(int(kBody) - 6, 'f');
    const qint64 before = settledRssKiB(3000);
    std::vector<int> held(kAddresses * kPerAddress, -1);
    std::vector<std::thread> clients;
    for (int a = 0; a < kAddresses; ++a) {
        clients.emplace_back([&, a]() {
            for (int i = 0; i < kPerAddress; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in from{};
                from.sin_family = AF_INET;
                from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 0x300 + quint32(a) + 1); // 127.0.3.x
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
                    ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 || !sendAll(fd, head) ||
                    !sendAll(fd, body)) {
                    ::close(fd);
                    continue;
                }
                held[std::size_t(a * kPerAddress + i)] = fd;
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    const qint64 holding = settledRssKiB(15000);
    int open = 0;
    for (int fd : held)
        open += fd >= 0;
    std::printf("%-44s resident +%6.1f MB (%d connections held; bound +64 MB)\n",
                "256 x 1 MiB form bodies held open", (holding - before) / 1024.0, open);
    for (int fd : held) {
        if (fd >= 0)
            ::close(fd);
    }
    std::fflush(stdout);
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
    router.addGetRoute(QStringLiteral("/heartbeat"),
                       [](const QString &, QString &, QMap<QString, QString> &) {});
    router.addPostRoute(QStringLiteral("/files/video"),
                        [](const QString &, QString &, QMap<QString, QString> &) {});
    if (!router.listen(0)) {
        std::printf("bench_phonebody: cannot listen on 127.0.0.1\n");
        return 1;
    }
    const quint16 port = router.serverPort();
    exchange(port, "GET /heartbeat?type=1 HTTP/1.1\r\n\r\n", 0, QByteArray(), nullptr);
    heldBodies(port);
    const qint64 base = peakKiB();
    std::printf("%lld MB bodies over loopback; peak resident size before: %.1f MB\n", megabytes,
                base / 1024.0);

    const QByteArray length = QByteArray::number(bytes);
    report("POST to an unknown route", base,
           exchange(port, "POST /nowhere HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n", bytes,
                    QByteArray(), nullptr));

    const QByteArray boundary = "----PhoneBoundary7MA4YWxkTrZu0gW";
    const QByteArray partHead =
        "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"lesson.mp4\"\r\n"
        "Content-Type: video/mp4\r\n\r\n";
    const QByteArray partTail = "\r\n--" + boundary + "--\r\n";
    QByteArray sent;
    const QByteArray uploadReply =
        exchange(port,
                 "POST /files/video HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                     "\r\nContent-Length: " + QByteArray::number(partHead.size() + bytes + partTail.size()) +
                     "\r\n\r\n" + partHead,
                 bytes, partTail, &sent);
    report("multipart upload to /files/video", base, uploadReply);
    const QByteArray stored = fileSha(env.dataDir() + QStringLiteral("/files/video/lesson.mp4"));
    std::printf("%-44s %s\n", "stored file byte for byte as sent",
                stored == sent
                    ? "yes"
                    : qPrintable(QStringLiteral("NO (%1 vs %2)")
                                     .arg(QString::fromLatin1(stored), QString::fromLatin1(sent))));

    report("form POST to /files/video", base,
           exchange(port, "POST /files/video HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n", bytes,
                    QByteArray(), nullptr));
    report("GET /heartbeat with a body", base,
           exchange(port, "GET /heartbeat?type=1 HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n", bytes,
                    QByteArray(), nullptr));
    return 0;
}
