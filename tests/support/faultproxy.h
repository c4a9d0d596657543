#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A proxy on 127.0.0.1 in front of an HTTP server on loopback (the fake platform), as a bad
// school network is: each request whose path ends with a rule's suffix is passed on to the server
// (which acts on it), and then its answer is lost on the way back: the connection cut (a reset),
// an empty or garbled 200 in its place, or no answer at all. Requests without a rule, and those
// past a rule's count, are passed on and answered as the server answers.
//
//     FaultProxy proxy(platform.port());
//     proxy.listen();                               // point the client at proxy.port()
//     proxy.fail(QStringLiteral("/exam/answer.htm"), FaultProxy::ResetAfterForward);
class FaultProxy : public QObject
{
    Q_OBJECT
public:
    enum Fault {
        ResetAfterForward,     // the server's answer is read, then the client's connection is reset
        EmptyOkAfterForward,   // "200" with an empty body in place of the answer
        GarbledOkAfterForward, // "200" with a body that is not JSON
        HoldAfterForward,      // nothing comes back; the connection stays open
    };

    explicit FaultProxy(quint16 serverPort, QObject *parent = nullptr);
    ~FaultProxy() override;

    bool listen();
    quint16 port() const { return mServer.serverPort(); }

    // The next `times` requests to a path ending in `suffix` meet the fault.
    void fail(const QString &suffix, Fault fault, int times = 1);
    void clear() { mRules.clear(); }
    // The requests met by a fault so far, by path.
    QStringList faulted() const { return mFaulted; }

private:
    struct Rule
    {
        QString suffix;
        Fault fault;
        int times;
    };
    struct Client
    {
        QByteArray buffer;
        bool busy = false;
    };
    void onNewConnection();
    void onClientData(QTcpSocket *client);
    // One whole request from the buffer: its bytes and its path; false while it is incomplete.
    static bool takeRequest(QByteArray &buffer, QByteArray *request, QString *path);
    void forward(QTcpSocket *client, const QByteArray &request, const QString &path);
    void answer(QTcpSocket *client, const QByteArray &response, const QString &path);

    quint16 mServerPort;
    QTcpServer mServer;
    QList<Rule> mRules;
    QHash<QTcpSocket *, Client> mClients;
    QStringList mFaulted;
};
