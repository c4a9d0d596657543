#include "pagetestkit.h"

#include "courseware/htmlviewer.h"
#include "platform/webpageview.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace PageTestKit {

namespace {

// The answer outlives a wait that gave up on it.
QString evaluateWith(const std::function<void(std::function<void(const QVariant &)>)> &run, int timeoutMs)
{
    auto result = std::make_shared<QString>();
    auto answered = std::make_shared<bool>(false);
    run([result, answered](const QVariant &value) {
        *result = value.toString();
        *answered = true;
    });
    if (!QTest::qWaitFor([&] { return *answered; }, timeoutMs))
        return QStringLiteral("no answer");
    return *result;
}

} // namespace

QString evaluate(HtmlViewer *viewer, const QString &script, int timeoutMs)
{
    return evaluateWith(
        [&](std::function<void(const QVariant &)> done) { viewer->runJavaScript(script, done); }, timeoutMs);
}

QString evaluate(WebPageView *view, const QString &script, int timeoutMs)
{
    return evaluateWith(
        [&](std::function<void(const QVariant &)> done) { view->runJavaScript(script, done); }, timeoutMs);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool hasRouteBesidesLoopback()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return std::any_of(interfaces.cbegin(), interfaces.cend(), [](const QNetworkInterface &i) {
        return i.flags().testFlag(QNetworkInterface::IsUp) &&
               !i.flags().testFlag(QNetworkInterface::IsLoopBack);
    });
}

} // namespace PageTestKit

void ContactCounter::incomingConnection(qintptr descriptor)
{
    ++contacts;
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray got = socket->readAll();
        bytes += got.size();
        if (received.size() < 65536)
            received += got.left(65536 - received.size());
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

DnsCounter::DnsCounter(QObject *parent) : QObject(parent)
{
    connect(&mUdp, &QUdpSocket::readyRead, this, [this] {
        while (mUdp.hasPendingDatagrams())
            takeQuery(mUdp.receiveDatagram().data());
    });
    connect(&mTcp, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = mTcp.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Each message is preceded by its length in two bytes.
                QByteArray &pending = mPending[socket];
                pending += socket->readAll();
                while (pending.size() >= 2) {
                    const int length = (quint8(pending[0]) << 8) | quint8(pending[1]);
                    if (pending.size() < 2 + length)
                        break;
                    takeQuery(pending.mid(2, length));
                    pending.remove(0, 2 + length);
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                mPending.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

bool DnsCounter::listen(const QHostAddress &address, quint16 port)
{
    return mUdp.bind(address, port) && mTcp.listen(address, port);
}

void DnsCounter::takeQuery(const QByteArray &message)
{
    ++queries;
    // The question's name: labels from byte 12 on, each after its length.
    QStringList labels;
    int at = 12;
    while (at < message.size()) {
        const int length = quint8(message[at]);
        if (length == 0 || length > 63 || at + 1 + length > message.size())
            break;
        labels << QString::fromLatin1(message.mid(at + 1, length));
        at += 1 + length;
    }
    names << labels.join(QLatin1Char('.'));
}
