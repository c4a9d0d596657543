#pragma once

#include <QByteArray>
#include <QProcess>

class QTimer;

// A program started for content from outside (a player, a probe, a renderer): whatever the file
// makes it do, the kernel bounds the writable memory it may map (RLIMIT_DATA, which every process
// it starts inherits), it dies with the process that started it, and it is ended when it does not
// leave within a few seconds of being told to: a program stuck in its own work (a decoder, a
// renderer) never outlives its close.
class BoundedProcess : public QProcess
{
    Q_OBJECT
public:
    // Players: a video up to 8K decodes within it, with room for the player's threads and
    // outputs.
    static constexpr qint64 kPlayerMemoryBytes = 1536LL << 20;
    // How long a program told to leave is given before it is killed.
    static constexpr int kLeaveMs = 3000;

    // A bound of 0 or less leaves the memory unbounded (the parent death and the end still hold).
    explicit BoundedProcess(qint64 memoryBytes, QObject *parent = nullptr);
    ~BoundedProcess() override;

    qint64 memoryBound() const { return mMemoryBytes; }
    // Tells the program to leave (the line `word` on its input, when given; its input is closed
    // either way) and kills it when it is still there after `ms`. finished() follows as ever.
    void leave(const QByteArray &word = QByteArray(), int ms = kLeaveMs);
    // Whether leave() had to kill it.
    bool wasKilled() const { return mKilled; }

protected:
    // Runs in the child between fork and exec: only async-signal-safe calls.
    void setupChildProcess() override;

private:
    qint64 mMemoryBytes = 0;
    QTimer *mLeaveTimer = nullptr;
    bool mKilled = false;
};
