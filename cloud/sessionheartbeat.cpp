/*
 * Asks the platform for its session page at every tick of a timer and passes a successful answer
 * on through the client's heartbeat_result signal. Requests and the checking of replies go through
 * the shared PlatformArea.
 */
#include "cloud/sessionheartbeat.h"

#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QTimer>

SessionHeartbeat::SessionHeartbeat(PlatMgr &client, PlatformArea &area)
    : mClient(client), mArea(area), mTimer(PlatformArea::newTimer(&client, "keepSessionTimer", 300000))
{
    QObject::connect(mTimer, &QTimer::timeout, &client, [this] { beat(); });
}

void SessionHeartbeat::start()
{
    // Starting anew restarts the full wait; the first request goes out at the first tick, not at
    // once.
    mTimer->stop();
    mTimer->start();
}

void SessionHeartbeat::stop()
{
    // Ends only the ticks: a request already sent still has its reply handled by onBeatFinished.
    mTimer->stop();
}

void SessionHeartbeat::setInterval(int ms)
{
    mTimer->setInterval(ms);
}

void SessionHeartbeat::beat()
{
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/session.htm"));
    qInfo().noquote() << QStringLiteral("heart beat: ") + u;
    mArea.sendGet(u, [this](QReplyTimeout *guard) { onBeatFinished(guard); });
}

void SessionHeartbeat::onBeatFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("heartbeat")};
    rules.unreadableIsDataError = true;
    rules.timeoutIsResult = false;
    PlatformArea::Reply reply;
    // Success is signalled below only for a reply that takeReply accepts.
    if (!mArea.takeReply(guard, rules, &PlatMgr::heartbeat_result, &reply))
        return;
    Q_EMIT mClient.heartbeat_result(ReplyCode::Success, jsonText(reply.object.value(QLatin1String("obj"))));
}
