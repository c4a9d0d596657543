#include "remote/pairingcode.h"

QString pairingCode(const QString &ipList, const QString &className, const QString &groupId, int port)
{
    return QStringLiteral("ip=") + ipList + QStringLiteral("&name=") + className +
           QStringLiteral("&groupId=") + groupId + QStringLiteral("&port=") + QString::number(port);
}
