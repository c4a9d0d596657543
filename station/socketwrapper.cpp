#include "station/socketwrapper.h"

#include "station/stationconfig.h"

#include <QDebug>
#include <QTimer>

SocketWrapper::SocketWrapper(QObject *parent) : TcpDevice(parent) {}

bool SocketWrapper::connectDevice(const QString &address)
{
    Q_UNUSED(address)
    const QString host = StationConfig::netIp().trimmed();
    if (host.isEmpty()) {
        qWarning() << "no station address in device/net_ip";
        Q_EMIT report_error(QStringLiteral("数据基站地址为空，请在设置中配置数据基站"));
        return false;
    }
    dropOpenLink();
    setState(Connecting);
    mReconnectTimer->stop();
    mKeepConnected = true;
    mHost = host;
    qInfo().noquote() << QStringLiteral("connect ") + endpoint(mHost);
    connectSocket(mHost);
    return true;
}

void SocketWrapper::onTimeoutForReconnect()
{
    if (!mKeepConnected)
        return;
    qInfo().noquote() << QStringLiteral("reconnect ") + endpoint(mHost);
    connectSocket(mHost);
}
