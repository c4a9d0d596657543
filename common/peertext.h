#pragma once

#include <QByteArray>
#include <QString>

// Bytes from a peer as a log-safe text: UTF-8, with control characters (line ends included)
// written as \xNN, so whatever the peer sends stays on one log line and cannot forge another.
QString peerText(const QByteArray &bytes);
QString peerText(const QString &text);
