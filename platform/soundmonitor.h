#pragma once

#include <QObject>
#include <QString>

// Hears of every sound the program starts and stops, whether a device plays it or not: the log
// shows what a window asked for on a machine without sound, and tests see it.
class SoundMonitor : public QObject
{
    Q_OBJECT
public:
    // Made on first use; the program's Services frees it at the end of the run.
    static SoundMonitor *instance();
    ~SoundMonitor() override;

Q_SIGNALS:
    void started(const QString &source);
    void stopped(const QString &source);

private:
    SoundMonitor() = default;
};
