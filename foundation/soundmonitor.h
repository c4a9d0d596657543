#pragma once

#include <QObject>
#include <QUrl>

// Hears of every sound the program starts and stops, whether a device plays it or not: the log
// shows what a window asked for on a machine without sound, and tests see it.
class SoundMonitor : public QObject
{
    Q_OBJECT
public:
    static SoundMonitor *instance();

Q_SIGNALS:
    void started(const QUrl &source);
    void stopped(const QUrl &source);

private:
    SoundMonitor() = default;
};
