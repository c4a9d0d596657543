#pragma once

#include "foundation/shadowwindow.h"

#include <QString>

// The pairing window: a QR symbol that the phone app scans to pair with this PC without a network
// search. It carries every IPv4 address of the PC, the configured class and the phone command
// server's port, as they were when the window was built; a change needs a new window. Deletes
// itself when closed.
class QRcodeWindow : public ShadowWindow
{
    Q_OBJECT
public:
    QRcodeWindow(const QString &className, const QString &groupId, int port, QWidget *parent = nullptr);
};
