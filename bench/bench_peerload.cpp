// What one peer of the LAN can make the teacher's PC wait for, over loopback:
// 1. install requests in a row (50, then 1500): the boxes open afterwards and the GUI thread's
//    longest stall meanwhile (the gap between two ticks of a 5 ms timer);
// 2. the teacher's small upload while another peer's 256 MB upload is being stored: how long the
//    small one takes, and how long the large one;
// 3. connection churn: 8 threads open and close connections as fast as they can while the
//    teacher's phone sends 300 commands, each on a new connection: how many waited more than
//    200 ms, and the slowest.
// Figures are printed, not checked. Run under an X server (xvfb-run) with QT_QPA_PLATFORM=xcb or
// offscreen.
//
// bench_peerload [megabytes of the large upload, default 256]

#include "remote/httprouter.h"
#include "remote/mainwindow.h"
#include "shell/featureservices.h"
#include "testenv.h"

#include "sendall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMessageBox>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

void silentMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int connectTo(quint16 port, const char *from = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local));
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the reply's head is in; its status line.
QByteArray readHead(int fd)
{
    QByteArray got;
    char buffer[4096];
    while (!got.contains("\r\n\r\n")) {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        got.append(buffer, int(n));
    }
    return got.left(got.indexOf("\r\n"));
}

QByteArray exchange(quint16 port, const QByteArray &request, const char *from = nullptr)
{
    const int fd = connectTo(port, from);
    if (fd < 0)
        return QByteArray();
    sendAll(fd, request);
    const QByteArray status = readHead(fd);
    ::close(fd);
    return status;
}

int visibleBoxes()
{
    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        boxes += qobject_cast<QMessageBox *>(w) && w->isVisible();
    return boxes;
}

void installs(MainWindow &hub, int count)
{
    qint64 longest = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer meter;
    meter.setInterval(5);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        longest = qMax(longest, tick.restart());
    });
    meter.start();
    int installed = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&hub, &MainWindow::installed, [&installed] { ++installed; });
    const quint16 port = quint16(hub.httpPort());
    std::thread phone([port, count] {
        for (int i = 0; i < count; ++i)
            exchange(port, "GET /install?groupId=77&name=class" + QByteArray::number(i) + " HTTP/1.1\r\n\r\n");
    });
    QElapsedTimer all;
    all.start();
    while (installed < count && all.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    phone.join();
    QObject::disconnect(counting);
    std::printf("%5d install requests: %d handled in %lld ms, %d boxes open, the GUI's longest stall %lld ms\n",
                count, installed, all.elapsed(), visibleBoxes(), longest);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(w))
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray uploadHead(const QByteArray &name, qint64 size)
{
    const QByteArray boundary = "----bench";
    const QByteArray partHead = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                                name + "\"\r\n\r\n";
    const QByteArray closing = "\r\n--" + boundary + "--\r\n";
    return "POST /files/video HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
           "\r\nContent-Length: " + QByteArray::number(partHead.size() + size + closing.size()) + "\r\n\r\n" +
           partHead;
}

void uploads(quint16 port, qint64 megabytes)
{
    const qint64 size = megabytes << 20;
    std::atomic_bool largeSent{false};
    qint64 largeMs = 0;
    QElapsedTimer clock;
    clock.start();
    std::thread other([&] {
        const int fd = connectTo(port, "127.0.0.2");
        sendAll(fd, uploadHead("large.mp4", size));
        const QByteArray slice(1 << 20, 'v');
        for (qint64 sent = 0; sent < size; sent += slice.size())
            sendAll(fd, slice.left(int(qMin<qint64>(slice.size(), size - sent))));
        sendAll(fd, "\r\n------bench--\r\n");
        largeSent = true;
        const qint64 sentAt = clock.elapsed();
        readHead(fd);
        largeMs = clock.elapsed() - sentAt;
        ::close(fd);
    });
    while (!largeSent)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QElapsedTimer small;
    small.start();
    const int fd = connectTo(port, "127.0.0.1");
    sendAll(fd, uploadHead("small.pdf", 20000) + QByteArray(20000, 'p') + "\r\n------bench--\r\n");
    const QByteArray status = readHead(fd);
    const qint64 smallMs = small.elapsed();
    ::close(fd);
    other.join();
    std::printf("the teacher's 20 kB upload (%s) took %lld ms while another peer's %lld MB upload was "
                "stored (its reply %lld ms after its last byte)\n",
                status.constData(), smallMs, megabytes, largeMs);
}

// The kernel's count of connections dropped because a listen queue was full.
long listenOverflows()
{
    QFile file(QStringLiteral("/proc/net/netstat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines.at(i).startsWith("TcpExt:"))
            continue;
        const QList<QByteArray> names = lines.at(i).split(' ');
        const QList<QByteArray> values = lines.at(i + 1).split(' ');
        const int at = names.indexOf("ListenOverflows");
        return at >= 0 && at < values.size() ? values.at(at).toLong() : -1;
    }
    return -1;
}

void churn(quint16 port)
{
    const long overflowsBefore = listenOverflows();
    std::atomic_bool stop{false};
    std::vector<std::thread> churners;
    std::atomic_long opened{0};
    for (int t = 0; t < 8; ++t) {
        churners.emplace_back([&, t] {
            const QByteArray from = "127.0.3." + QByteArray::number(t + 1);
            while (!stop) {
                const int fd = connectTo(port, from.constData());
                if (fd >= 0) {
                    ++opened;
                    ::close(fd);
                }
            }
        });
    }
    int slow = 0;
    qint64 slowest = 0;
    constexpr int kCommands = 300;
    for (int i = 0; i < kCommands; ++i) {
        QElapsedTimer took;
        took.start();
        exchange(port, "GET /heartbeat?type=active HTTP/1.1\r\n\r\n", "127.0.0.1");
        const qint64 ms = took.elapsed();
        slow += ms > 200;
        slowest = qMax(slowest, ms);
    }
    stop = true;
    for (std::thread &t : churners)
        t.join();
    std::printf("under churn (%ld connections opened and closed by 8 addresses): %d of %d commands waited "
                "over 200 ms, the slowest %lld ms; listen queue overflows: %ld\n",
                long(opened), slow, kCommands, slowest, listenOverflows() - overflowsBefore);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    TestEnv env;
    qInstallMessageHandler(silentMessages);
    {
        MainWindow::Endpoints endpoints;
        endpoints.discoveryAddress = QHostAddress::LocalHost;
        endpoints.commandAddress = QHostAddress::LocalHost;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        endpoints.firstCommandPort = probe.serverPort();
        probe.close();
        endpoints.lastCommandPort = quint16(endpoints.firstCommandPort + 40);
        endpoints.discoveryPort = 0;
        MainWindow hub(FeatureServices::ofProgram(), endpoints);
        QElapsedTimer up;
        up.start();
        while (hub.httpPort() < endpoints.firstCommandPort && up.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        installs(hub, 50);
        installs(hub, 1500);
    }
    HttpRouter router(env.dataDir());
    router.setListenAddress(QHostAddress::LocalHost);
    router.addPostRoute(QStringLiteral("/files/video"), [](const QString &, QString &, QMap<QString, QString> &) {});
    router.addQuickGetRoute(QStringLiteral("/heartbeat"), [](const QString &, QString &, QMap<QString, QString> &) {});
    if (!router.listen(0)) {
        std::printf("cannot listen\n");
        return 1;
    }
    uploads(router.serverPort(), megabytes);
    churn(router.serverPort());
    return 0;
}
