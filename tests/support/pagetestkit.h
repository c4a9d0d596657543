#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUdpSocket>

class HtmlViewer;
class QTcpSocket;
class WebPageView;

// What the web page tests share: listeners on loopback that count what reaches them, and the
// question to a shown page.
namespace PageTestKit {

// The script's result in the viewer's page as text; "no answer" when none came in time.
QString evaluate(HtmlViewer *viewer, const QString &script, int timeoutMs = 30000);
// The same in a page view of the test's own engine.
QString evaluate(WebPageView *view, const QString &script, int timeoutMs = 30000);

bool writeBytes(const QString &path, const QByteArray &bytes);

// Whether the machine has a network interface besides loopback that is up: without one (a
// sandbox with loopback only) the engine's peer connections gather nothing.
bool hasRouteBesidesLoopback();

} // namespace PageTestKit

// A TCP listener on loopback that counts the connections made to it and the bytes they send.
class ContactCounter : public QTcpServer
{
public:
    explicit ContactCounter(QObject *parent = nullptr) : QTcpServer(parent) {}

    int contacts = 0;
    qint64 bytes = 0;
    // What came, all connections together (the first 64 KiB).
    QByteArray received;

protected:
    void incomingConnection(qintptr descriptor) override;
};

// A name server on a loopback address that answers nothing and counts the queries that reach it,
// over UDP and TCP, with the names asked for.
class DnsCounter : public QObject
{
public:
    explicit DnsCounter(QObject *parent = nullptr);

    // Both listeners on the address and port; false when either cannot be had.
    bool listen(const QHostAddress &address, quint16 port);

    int queries = 0;
    QStringList names;

private:
    void takeQuery(const QByteArray &message);

    QUdpSocket mUdp;
    QTcpServer mTcp;
    QHash<QTcpSocket *, QByteArray> mPending;
};
