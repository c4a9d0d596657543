// The phone's command server over loopback: requests per second and 99th-percentile latency of
// GET /heartbeat with keep-alive at 1, 5 and 50 connections, measured by wrk; then the same load
// at 5 connections while ten slow clients trickle their requests a byte at a time, and while ten
// clients hold a handler each for a second. First of all, the server beside nginx with one
// worker answering the same reply from its configuration (access log off), both under wrk with
// 2 threads and 30, then 50, keep-alive connections, and the ratio of the two. Figures are printed, not
// checked.
//
// Every wrk connection comes from 127.0.0.1, where in a classroom each phone has an address of
// its own: here one address stands for a class of phones. The router is therefore given a bound
// of connections per address above the 50 that wrk opens (through server.ini, as in the field);
// with the default of 32, the connections past it would be closed at accept and wrk would
// measure its own reconnecting.
//
// bench_phoneserver [seconds per run, default 5]

#include "remote/burstfilter.h"
#include "remote/httprouter.h"
#include "remote/msgserver.h"
#include "testenv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

void silentMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

struct WrkFigures
{
    double requestsPerSecond = 0;
    QString p99;
    bool ok = false;
};

WrkFigures runWrk(quint16 port, int connections, int seconds, int threads = 0)
{
    QProcess wrk;
    if (threads <= 0)
        threads = qMin(connections, 4);
    wrk.start(QStringLiteral("wrk"),
              {QStringLiteral("-t%1").arg(threads), QStringLiteral("-c%1").arg(connections),
               QStringLiteral("-d%1s").arg(seconds), QStringLiteral("--latency"),
               QStringLiteral("http://127.0.0.1:%1/heartbeat?type=1").arg(port)});
    WrkFigures figures;
    // The main thread turns its event loop meanwhile, as the program's GUI thread does: the
    // calls that the heartbeat route queues for it are run, not piled up.
    QEventLoop loop;
    QObject::connect(&wrk, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&wrk, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot((seconds + 30) * 1000, &loop, &QEventLoop::quit);
    if (wrk.state() != QProcess::NotRunning)
        loop.exec();
    if (wrk.state() != QProcess::NotRunning || wrk.exitStatus() != QProcess::NormalExit ||
        wrk.exitCode() != 0) {
        wrk.kill();
        wrk.waitForFinished(5000);
        return figures;
    }
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    const QRegularExpressionMatch rps =
        QRegularExpression(QStringLiteral("Requests/sec:\\s*([0-9.]+)")).match(out);
    const QRegularExpressionMatch p99 = QRegularExpression(QStringLiteral("\\s99%\\s+(\\S+)")).match(out);
    figures.ok = rps.hasMatch() && p99.hasMatch();
    figures.requestsPerSecond = rps.captured(1).toDouble();
    figures.p99 = p99.captured(1);
    return figures;
}

void print(const char *what, const WrkFigures &figures)
{
    if (figures.ok)
        std::printf("%-58s %10.0f req/s   p99 %s\n", what, figures.requestsPerSecond,
                    qPrintable(figures.p99));
    else
        std::printf("%-58s wrk failed\n", what);
    std::fflush(stdout);
}

// Ten connections that send a request one byte every 200 ms and never finish it in a run.
class Tricklers
{
public:
    explicit Tricklers(quint16 port)
    {
        mThread = QThread::create([this, port]() {
            QList<QTcpSocket *> sockets;
            for (int i = 0; i < 10; ++i) {
                auto *socket = new QTcpSocket;
                socket->connectToHost(QHostAddress::LocalHost, port);
                if (socket->waitForConnected(5000))
                    sockets << socket;
                else
                    delete socket;
            }
            const QByteArray request = "POST /files/video HTTP/1.1\r\nContent-Type: multipart/form-data\r\n"
                                       "Content-Length: 100000\r\n\r\n" +
                                       QByteArray(100000, 'v');
            for (int at = 0; at < request.size() && !mStop.loadRelaxed(); ++at) {
                for (QTcpSocket *socket : sockets) {
                    socket->write(request.constData() + at, 1);
                    socket->waitForBytesWritten(1000);
                }
                QThread::msleep(200);
            }
            qDeleteAll(sockets);
        });
        mThread->start();
        QThread::msleep(500);
    }
    ~Tricklers()
    {
        mStop.storeRelaxed(1);
        mThread->wait();
        delete mThread;
    }

private:
    QThread *mThread = nullptr;
    QAtomicInt mStop;
};

// Ten connections, each asking for a route whose handler takes a second, again and again.
class SlowRequests
{
public:
    explicit SlowRequests(quint16 port)
    {
        mThread = QThread::create([this, port]() {
            QList<QTcpSocket *> sockets;
            for (int i = 0; i < 10; ++i) {
                auto *socket = new QTcpSocket;
                socket->connectToHost(QHostAddress::LocalHost, port);
                if (socket->waitForConnected(5000)) {
                    socket->write("GET /slow HTTP/1.1\r\n\r\n");
                    sockets << socket;
                } else {
                    delete socket;
                }
            }
            while (!mStop.loadRelaxed()) {
                for (QTcpSocket *socket : sockets) {
                    socket->waitForReadyRead(20);
                    if (socket->readAll().contains("HTTP/1.1"))
                        socket->write("GET /slow HTTP/1.1\r\n\r\n");
                }
            }
            qDeleteAll(sockets);
        });
        mThread->start();
        QThread::msleep(500);
    }
    ~SlowRequests()
    {
        mStop.storeRelaxed(1);
        mThread->wait();
        delete mThread;
    }

private:
    QThread *mThread = nullptr;
    QAtomicInt mStop;
};

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// nginx with one worker on loopback, answering GET /heartbeat with the same text as the phone's
// server; the figures of the same wrk run against it. Not ok when nginx is missing.
WrkFigures runNginx(int connections, int seconds)
{
    const QString nginx = QStandardPaths::findExecutable(
        QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (nginx.isEmpty())
        return WrkFigures();
    QTemporaryDir dir;
    const quint16 port = freePort();
    const QString prefix = dir.path();
    QFile conf(prefix + QStringLiteral("/nginx.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return WrkFigures();
    conf.write(QStringLiteral("worker_processes 1;\ndaemon off;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                              "events { worker_connections 1024; }\n"
                              "http {\n  access_log off;\n"
                              "  client_body_temp_path %1/body;\n  proxy_temp_path %1/proxy;\n"
                              "  fastcgi_temp_path %1/fastcgi;\n  uwsgi_temp_path %1/uwsgi;\n"
                              "  scgi_temp_path %1/scgi;\n"
                              "  server {\n    listen 127.0.0.1:%2;\n"
                              "    location /heartbeat { default_type \"text;charset=UTF-8\"; "
                              "return 200 \"url:/heartbeat?type=1\\nbody:\"; }\n  }\n}\n")
                   .arg(prefix)
                   .arg(port)
                   .toUtf8());
    conf.close();
    QProcess server;
    server.start(nginx, {QStringLiteral("-c"), conf.fileName(), QStringLiteral("-p"), prefix,
                         QStringLiteral("-e"), prefix + QStringLiteral("/error.log")});
    if (!server.waitForStarted(5000))
        return WrkFigures();
    // Until it answers.
    for (int i = 0; i < 50; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200))
            break;
        QThread::msleep(100);
    }
    const WrkFigures figures = runWrk(port, connections, seconds, 2);
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    server.waitForFinished(5000);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    if (QStandardPaths::findExecutable(QStringLiteral("wrk")).isEmpty()) {
        std::printf("bench_phoneserver: wrk is not installed (bash scripts/setup.sh installs it)\n");
        return 0;
    }
    TestEnv env;
    qInstallMessageHandler(silentMessages);
    env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/max_connections_per_peer"), 128);

    // Before the router, which uses it until it goes.
    BurstFilter heartbeats(MsgServer::kHeartbeatRepeatMs);
    HttpRouter router(env.dataDir());
    router.setListenAddress(QHostAddress::LocalHost);
    // As the phone's heartbeat, a quick route: the handler reads its parameter and hands it to
    // the GUI thread as a queued call unless it repeats the one handed on just before (as the
    // command server does), the reply is the echo.
    router.addQuickGetRoute(QStringLiteral("/heartbeat"),
                            [&heartbeats](const QString &, QString &, QMap<QString, QString> &params) {
                                const QString type = params.value(QStringLiteral("type"));
                                if (heartbeats.pass(type))
                                    QMetaObject::invokeMethod(
                                        qApp, [type]() { Q_UNUSED(type) }, Qt::QueuedConnection);
                            });
    router.addGetRoute(QStringLiteral("/slow"),
                       [](const QString &, QString &, QMap<QString, QString> &) { QThread::sleep(1); });
    router.addPostRoute(QStringLiteral("/files/video"),
                        [](const QString &, QString &, QMap<QString, QString> &) {});
    if (!router.listen(0)) {
        std::printf("bench_phoneserver: cannot listen on 127.0.0.1\n");
        return 1;
    }
    const quint16 port = router.serverPort();
    for (int connections : {30, 50}) {
        std::printf(
            "GET /heartbeat?type=1 over loopback, wrk 2 threads, %d keep-alive connections, %d s per run "
            "(connections per address allowed: %d)\n",
            connections, seconds, router.limits().maxConnectionsPerPeer);
        const WrkFigures ours = runWrk(port, connections, seconds, 2);
        const WrkFigures nginx = runNginx(connections, seconds);
        print("phone server", ours);
        if (nginx.ok) {
            print("nginx, one worker", nginx);
            std::printf("%-58s %10.2fx\n", "phone server / nginx",
                        ours.requestsPerSecond / nginx.requestsPerSecond);
        } else {
            std::printf("%-58s not installed or failed (bench/phoneserver.sh installs it)\n", "nginx");
        }
    }
    std::printf("\nGET /heartbeat over loopback, keep-alive, %d s per run\n", seconds);
    print("1 connection", runWrk(port, 1, seconds));
    print("5 connections", runWrk(port, 5, seconds));
    print("50 connections", runWrk(port, 50, seconds));
    {
        Tricklers tricklers(port);
        print("5 connections, ten clients trickling a request", runWrk(port, 5, seconds));
    }
    {
        SlowRequests slow(port);
        print("5 connections, ten clients holding a handler 1 s each", runWrk(port, 5, seconds));
    }
    return 0;
}
