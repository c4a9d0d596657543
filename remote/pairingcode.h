#pragma once

#include <QString>

// The text the pairing window's QR symbol carries:
// "ip=<addresses>&name=<class>&groupId=<id>&port=<port>". Nothing is escaped: the phone app reads
// the values as they stand, Chinese class names included.
QString pairingCode(const QString &ipList, const QString &className, const QString &groupId, int port);
