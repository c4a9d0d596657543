#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// A data base station on loopback: a TCP server for the host's link that records every command
// frame and sends whatever reports a test scripts (whole, split, mixed with noise), and a UDP
// responder that answers the host's search. Optionally a number of virtual cards answer every
// question after a random delay. One host link at a time, as the real station has.
class FakeStation : public QObject
{
    Q_OBJECT
public:
    struct SearchRequest
    {
        QByteArray text;
        qint64 ms; // since the station was created
    };

    static QHostAddress loopback() { return QHostAddress(QStringLiteral("127.0.0.1")); }
    static QHostAddress loopbackBroadcast() { return QHostAddress(QStringLiteral("127.255.255.255")); }

    explicit FakeStation(QObject *parent = nullptr);
    ~FakeStation() override;

    void setName(const QString &name) { mName = name; }
    void setMac(const QString &mac) { mMac = mac; }
    QString name() const { return mName; }
    QString mac() const { return mMac; }

    // The host link. Port 0 picks a free one. Listening again moves the station (a new address).
    bool listen(const QHostAddress &address = loopback(), quint16 port = 0);
    void stopListening();
    QHostAddress address() const { return mAddress; }
    quint16 port() const { return mPort; }

    // The search responder: receives the datagrams sent to broadcast:port and answers each from
    // the station's own address. Several stations can share one search port.
    bool listenSearch(quint16 port = 0, const QHostAddress &broadcast = loopbackBroadcast());
    void stopSearch();
    quint16 searchPort() const { return mSearchPort; }
    // The reply to a search; empty gives the usual one: name, mac and an eth0 entry.
    void setSearchReply(const QByteArray &reply) { mSearchReply = reply; }
    QByteArray searchReply() const;
    QList<SearchRequest> searchRequests() const { return mSearchRequests; }

    bool isConnected() const;
    int connectionCount() const { return mConnectionCount; }
    // The command texts received, without their 0xFE.
    QList<QByteArray> commands() const { return mCommands; }
    void clearRecords();

    // Writes the bytes to the host as they are; false without a link.
    bool send(const QByteArray &bytes);
    // Closes the host link, as a station that is switched off or loses its cable.
    void dropConnection();
    // Closes the host link and forgets the question it ran, as a station switched off and on.
    void restart();

    // "action:qa_report;data:qid=..&type=..&sid=..&answ=..#"; a vote for type 2, no answer for 1.
    static QByteArray answerReport(int qid, int type, const QString &card, const QString &answer);
    static QByteArray report(const QString &text) { return text.toUtf8() + '#'; }

    // Virtual cards answer each question start after a delay in [0, maxDelayMs]; count 0: none.
    void setVirtualCards(int count, int maxDelayMs);
    static QString cardId(int index);
    void setSeed(quint32 seed) { mRandom.seed(seed); }
    // Answers every "action:qa_end" with the finish report "action:qa_finish;#", as the real
    // station does; off by default.
    void setFinishOnEnd(bool on) { mFinishOnEnd = on; }
    // What the station answers "action:terminal_info_req" with, as
    // "action:terminal_info_ack;data:<info>#"; empty: no answer. By default terminal R2208-0001,
    // which the fake platform places in class 101.
    void setTerminalInfo(const QString &info) { mTerminalInfo = info; }
    QString terminalInfo() const { return mTerminalInfo; }
    static QString defaultTerminalInfo() { return QStringLiteral("id=R2208-0001&bt_name=R2208"); }

Q_SIGNALS:
    void hostConnected();
    void hostDisconnected();
    void commandReceived(const QByteArray &text);
    void searchReceived(const QByteArray &text);

private:
    void onNewConnection();
    void onReadyRead();
    void onSearchDatagrams();
    void takeCommand(const QByteArray &text);
    void answerQuestion(int qid, int type);
    // Virtual cards at an attendance check (most are present) and at a shake pick (some shake),
    // each report after a random delay; a later command cancels what is still pending.
    void reportCards(const QString &action, int percent);
    // A virtual card's answer delay, in [0, maxDelayMs].
    int cardDelay();
    // Sends the frame after the delay unless a later start or end has come meanwhile.
    void sendInRound(int delayMs, const QByteArray &frame);
    QString randomAnswer(int type);

    QTcpServer *mServer = nullptr;
    QPointer<QTcpSocket> mHost;
    QUdpSocket *mSearchSocket = nullptr;
    QHostAddress mAddress;
    quint16 mPort = 0;
    quint16 mSearchPort = 0;
    QString mName = QStringLiteral("R2208");
    QString mMac = QStringLiteral("12:34:56:78:9A:BC");
    QByteArray mSearchReply;
    QList<SearchRequest> mSearchRequests;
    QList<QByteArray> mCommands;
    int mConnectionCount = 0;
    int mCards = 0;
    int mMaxDelayMs = 0;
    int mQuestion = 0; // bumps with every start and end, so late answers of an old question stay unsent
    QRandomGenerator mRandom;
    qint64 mCreated = 0;
    bool mFinishOnEnd = false;
    QString mTerminalInfo = defaultTerminalInfo();
};
