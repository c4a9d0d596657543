#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// How a second start reaches the running program: the owner of the instance lock listens on a
// local socket beside the lock file, open to this user only; a second start connects, says
// "show", and the running program shows its window and answers "shown". Unlike a stored native
// window id this holds however often the program's windows were destroyed and made again.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(const QString &path, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening; `show` runs for each second start. A socket left by an earlier run of this
    // user is replaced; anything else by the name (another user's, not a socket) is left alone and
    // false returned.
    bool listen(std::function<void()> show);
    void close();

    // A second start: asks the running program to show its window, true once it said it did.
    // Only a socket of this user is spoken to.
    static bool askToShow(const QString &path, int timeoutMs = 3000);

private:
    void onConnection();

    QString mPath;
    QLocalServer *mServer = nullptr;
    std::function<void()> mShow;
};
