#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

#include <chrono>

// Gives up a transfer that has stopped moving: when no byte has arrived for the stall time, the
// reply is aborted (it then finishes with an error) and the guard remembers why. A slow transfer
// that keeps moving is never cut, however long the whole file takes. The guard is a child of the
// reply and goes with it.
class ReplyStallTimeout : public QObject
{
    Q_OBJECT
public:
    ReplyStallTimeout(QNetworkReply *reply, std::chrono::milliseconds stall);

    bool isStalled() const { return mStalled; }

private:
    void onStalled();

    QNetworkReply *mReply;
    QTimer mTimer;
    bool mStalled = false;
};
