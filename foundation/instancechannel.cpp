/*
 * Both ends of a short exchange over a local socket. askToShow() is the asking end and blocks
 * within one time limit; listen() sets up the server, and onConnection() answers from the event
 * loop. The callback runs before the reply is written, so a true result means it has returned.
 * Call listen() only while holding the instance lock, as it removes a socket already at the path.
 */
#include "foundation/instancechannel.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");

enum class Found { Nothing, OwnSocket, Foreign };

// lstat() does not follow links, so a symbolic link counts as Foreign even if it leads to a socket
// of this user. So does a path that cannot be examined.
Found whatIsAt(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? Found::Nothing : Found::Foreign;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::getuid() ? Found::OwnSocket : Found::Foreign;
}

} // namespace

InstanceChannel::InstanceChannel(const QString &path, QObject *parent) : QObject(parent), mPath(path) {}

InstanceChannel::~InstanceChannel()
{
    close();
}

bool InstanceChannel::listen(std::function<void()> show)
{
    // A repeated call replaces the former server; if it then fails, nothing listens.
    close();
    const Found found = whatIsAt(mPath);
    if (found == Found::Foreign) {
        qWarning().noquote()
            << QStringLiteral("second starts: %1 is not a socket of this user, not used").arg(mPath);
        return false;
    }
    // Left by a run of ours that ended without closing it: this process holds the lock now.
    if (found == Found::OwnSocket)
        QLocalServer::removeServer(mPath);
    mShow = std::move(show);
    mServer = new QLocalServer(this);
    // Must come before listen(), which applies the access rights when it creates the socket.
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(mPath)) {
        qWarning().noquote()
            << QStringLiteral("second starts: cannot listen on %1: %2").arg(mPath, mServer->errorString());
        delete mServer;
        mServer = nullptr;
        return false;
    }
    connect(mServer, &QLocalServer::newConnection, this, &InstanceChannel::onConnection);
    return true;
}

void InstanceChannel::close()
{
    if (!mServer)
        return;
    mServer->close();
    delete mServer;
    mServer = nullptr;
}

void InstanceChannel::onConnection()
{
    while (QLocalSocket *socket = mServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short line; anything longer or else is not a second start of ours.
            if (socket->bytesAvailable() < kShow.size() && !socket->canReadLine())
                return;
            // "sho" waits for more bytes, while "hi\n" is a whole line, gets no answer and is
            // disconnected.
            const QByteArray line = socket->read(kShow.size());
            if (line == kShow) {
                qInfo() << "second start: showing the window";
                if (mShow)
                    mShow();
                socket->write(kShown);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool InstanceChannel::askToShow(const QString &path, int timeoutMs)
{
    if (whatIsAt(path) != Found::OwnSocket)
        return false;
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShow);
    // What is left of the common limit: 1200 ms spent of 3000 leaves 1800. At least 1, because Qt
    // takes -1 as waiting without end.
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, timeoutMs - waited.elapsed()))))
        return false;
    QByteArray answer;
    while (answer.size() < kShown.size() && waited.elapsed() < timeoutMs) {
        if (!socket.bytesAvailable() &&
            !socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - waited.elapsed()))))
            break;
        answer += socket.read(kShown.size() - answer.size());
    }
    // A timeout or early disconnect leaves the answer short, hence false, though the window may
    // have been shown.
    return answer == kShown;
}
