// The cloud client against a 64 MiB reply on loopback: the peak memory of the process (VmHWM)
// and the time until the request has failed, with the reply's length announced and in chunks,
// under the default bound of server.ini; and, for comparison, the same reply read whole under a
// bound above it. The server writes the reply as the connection drains, so the figures are the
// client's. Each case runs in a process of its own. Figures are printed, not checked.
//
// bench_replybound

#include "cloud/platmgr.h"
#include "httptestserver.h"
#include "testenv.h"

#include "procstatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

constexpr qint64 kReplyBytes = 64 * 1024 * 1024;

void silentMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// The peak resident memory of this process so far, in MiB.
double peakMiB()
{
    const qint64 kib = statusKib("VmHWM:");
    return kib < 0 ? -1 : kib / 1024.0;
}

int runCase(const QString &name)
{
    qInstallMessageHandler(silentMessages);
    TestEnv env;
    HttpTestServer server;
    if (!server.listen())
        return 2;
    HttpTestServer::Response reply;
    reply.headers.append({QByteArray("Content-Type"), QByteArray("application/json;charset=UTF-8")});
    reply.body = R"({"code":0,"datas":{"sid":5},"pad":")";
    reply.padTail = R"("})";
    reply.padBytes = kReplyBytes - reply.body.size() - reply.padTail.size();
    reply.chunked = name != QLatin1String("announced");
    server.route("GET", QStringLiteral("/edu/quindo/client/staff/info.htm"), reply);
    env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"),
                  server.url(QStringLiteral("/edu/quindo/client")).toString());
    if (name == QLatin1String("read whole"))
        env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/max_reply_bytes"), 128 * 1024 * 1024);

    PlatMgr mgr;
    mgr.setReplyTimeout(std::chrono::minutes(2));
    const double before = peakMiB();
    QEventLoop loop;
    int code = -100;
    QString msg;
    QObject::connect(&mgr, &PlatMgr::get_teacher_id_result, &loop, [&](int c, const QString &m) {
        code = c;
        msg = m;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    mgr.get_teacher_id();
    loop.exec();
    const double peak = peakMiB();
    std::printf("%-12s code %2d %-14s %6lld ms   peak %6.1f MiB = %6.1f MB   (%.1f MiB before the request, "
                "%.1f MiB more)\n",
                qPrintable(name), code, qPrintable(msg.isEmpty() ? QStringLiteral("-") : msg),
                static_cast<long long>(clock.elapsed()), peak, peak * 1.048576, before, peak - before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        return runCase(QString::fromLocal8Bit(argv[1]));

    std::printf("A 64 MiB reply, default bound (32 MiB) unless said otherwise:\n");
    std::fflush(stdout);
    for (const char *name : {"announced", "chunked", "read whole"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(name)});
        if (!child.waitForFinished(300000) || child.exitCode() != 0)
            std::printf("%-12s failed to run\n", name);
        std::fflush(stdout);
    }
    return 0;
}
