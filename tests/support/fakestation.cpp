/*
 * Plays the station's side of the host link and of the search. Bytes from the host are split into
 * commands, and takeCommand() records each one, announces it and then picks the answer. Reports of
 * virtual cards go out through timers, and each timer compares the question number it was started
 * under with mQuestion, so raising that number is what cancels pending reports. The search
 * responder runs on its own UDP socket and shares only the station's name, mac and address with
 * the link. Everything is driven by Qt signals, so an event loop must run.
 */
#include "fakestation.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

FakeStation::FakeStation(QObject *parent)
    : QObject(parent), mServer(new QTcpServer(this)), mRandom(QRandomGenerator::global()->generate()),
      mCreated(QDateTime::currentMSecsSinceEpoch())
{
    connect(mServer, &QTcpServer::newConnection, this, &FakeStation::onNewConnection);
}

FakeStation::~FakeStation()
{
    // Closes the link at once, while the members that the disconnected handler uses still exist.
    if (mHost)
        mHost->abort();
}

bool FakeStation::listen(const QHostAddress &address, quint16 port)
{
    // A QTcpServer that already listens refuses to listen again, so the old one is closed first,
    // and the host's link with it. If the new address fails, address() and port() keep their
    // former values.
    stopListening();
    if (!mServer->listen(address, port))
        return false;
    mAddress = address;
    mPort = mServer->serverPort();
    return true;
}

void FakeStation::stopListening()
{
    // close() only ends the listening; a link already accepted stays open and has to be dropped
    // separately.
    mServer->close();
    dropConnection();
}

bool FakeStation::listenSearch(quint16 port, const QHostAddress &broadcast)
{
    stopSearch();
    if (port == 0) {
        // Asked for any port, the kernel may hand out one that another sharing socket holds (they
        // don't conflict), such as a station of another test running at the same time, which
        // would then hear that test's searches. An exclusive bind finds a port nobody holds.
        QUdpSocket probe;
        if (!probe.bind(broadcast, 0, QUdpSocket::DontShareAddress))
            return false;
        // The probe is destroyed at the end of this block, which frees the port; if it lived on,
        // its exclusive hold would make the shared bind below fail.
        port = probe.localPort();
    }
    mSearchSocket = new QUdpSocket(this);
    // Bound to the broadcast address itself: the station hears the search and nothing else,
    // and stations that share the port each get a copy.
    if (!mSearchSocket->bind(broadcast, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        stopSearch();
        return false;
    }
    mSearchPort = mSearchSocket->localPort();
    connect(mSearchSocket, &QUdpSocket::readyRead, this, &FakeStation::onSearchDatagrams);
    return true;
}

void FakeStation::stopSearch()
{
    delete mSearchSocket;
    mSearchSocket = nullptr;
}

QByteArray FakeStation::searchReply() const
{
    if (!mSearchReply.isEmpty())
        return mSearchReply;
    const QString ip = (mAddress.isNull() ? loopback() : mAddress).toString();
    return QStringLiteral("name=%1&mac=%2&ip=eth0;%3;%2").arg(mName, mMac, ip).toUtf8();
}

void FakeStation::onSearchDatagrams()
{
    // The socket is tested on each round because a slot of searchReceived may call stopSearch(),
    // which sets it to null.
    while (mSearchSocket && mSearchSocket->hasPendingDatagrams()) {
        const QNetworkDatagram request = mSearchSocket->receiveDatagram();
        mSearchRequests << SearchRequest{request.data(), QDateTime::currentMSecsSinceEpoch() - mCreated};
        Q_EMIT searchReceived(request.data());
        // Answer from the station's own address, the one the host will connect to.
        QUdpSocket reply;
        reply.bind(mAddress.isNull() ? loopback() : mAddress, 0);
        reply.writeDatagram(searchReply(), request.senderAddress(), quint16(request.senderPort()));
    }
}

void FakeStation::onNewConnection()
{
    while (QTcpSocket *socket = mServer->nextPendingConnection()) {
        // The newest connection wins. The old one is aborted while mHost still points to it, so
        // its hostDisconnected comes before the hostConnected of the new one.
        if (mHost)
            mHost->abort();
        mHost = socket;
        ++mConnectionCount;
        connect(socket, &QTcpSocket::readyRead, this, &FakeStation::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            if (socket == mHost)
                Q_EMIT hostDisconnected();
        });
        Q_EMIT hostConnected();
    }
}

void FakeStation::onReadyRead()
{
    if (!mHost)
        return;
    // Commands carry no end marker: each starts with 0xFE, and the host writes each one whole.
    const QList<QByteArray> parts = mHost->readAll().split(char(0xFE));
    for (const QByteArray &part : parts) {
        if (!part.isEmpty())
            takeCommand(part);
    }
}

void FakeStation::takeCommand(const QByteArray &text)
{
    // Recorded and announced before it is answered, so a directly connected slot finds it in
    // commands() and can still change the settings the answer uses.
    mCommands << text;
    Q_EMIT commandReceived(text);
    static const QRegularExpression start(QStringLiteral("^action:qa_start;data:qid=(\\d+)&type=(\\d+)$"));
    const QRegularExpressionMatch match = start.match(QString::fromUtf8(text));
    if (match.hasMatch()) {
        // Must come before the answers are scheduled: they remember the number current at that
        // moment, and reports of the previous question no longer match it.
        ++mQuestion;
        answerQuestion(match.captured(1).toInt(), match.captured(2).toInt());
    } else if (text == "action:attence_start") {
        ++mQuestion;
        reportCards(QStringLiteral("attence_report"), 90);
    } else if (text == "action:shake_start") {
        ++mQuestion;
        reportCards(QStringLiteral("shake_report"), 30);
    } else if (text == "action:qa_end" || text == "action:shake_end") {
        ++mQuestion;
        if (mFinishOnEnd)
            send(report(QStringLiteral("action:qa_finish;")));
    } else if (text == "action:terminal_info_req" && !mTerminalInfo.isEmpty()) {
        send(report(QStringLiteral("action:terminal_info_ack;data:") + mTerminalInfo));
    }
}

void FakeStation::clearRecords()
{
    mCommands.clear();
    mSearchRequests.clear();
}

bool FakeStation::isConnected() const
{
    return mHost && mHost->state() == QAbstractSocket::ConnectedState;
}

bool FakeStation::send(const QByteArray &bytes)
{
    if (!isConnected())
        return false;
    // True means that the socket took all the bytes, not that the host has read them. The flush
    // tries to send them now instead of at the next turn of the event loop.
    const bool written = mHost->write(bytes) == bytes.size();
    mHost->flush();
    return written;
}

void FakeStation::dropConnection()
{
    // Unlike abort(), this lets bytes already written go out before the link closes.
    if (mHost)
        mHost->disconnectFromHost();
}

void FakeStation::restart()
{
    // Dropping the link alone would not stop the timers: if the host came back quickly, it would
    // get reports of the question from before the restart.
    ++mQuestion;
    dropConnection();
}

QByteArray FakeStation::answerReport(int qid, int type, const QString &card, const QString &answer)
{
    // Question 7 of type 3 with card C0DE0001 and answer AC gives
    // "action:qa_report;data:qid=7&type=3&sid=C0DE0001&answ=AC#".
    QString text = QStringLiteral("action:qa_report;data:qid=%1&type=%2&sid=%3").arg(qid).arg(type).arg(card);
    if (type == 2)
        text += QStringLiteral("&vote=") + answer;
    else if (type != 1)
        text += QStringLiteral("&answ=") + answer;
    return report(text);
}

void FakeStation::setVirtualCards(int count, int maxDelayMs)
{
    mCards = qMax(0, count);
    mMaxDelayMs = qMax(0, maxDelayMs);
}

// C0DE0001 for the first card and on in decimal digits, as the sample school's students carry
// them (card ids are hex digits; these happen to use only 0-9 up to card 9999).
QString FakeStation::cardId(int index)
{
    // Four is the least width, not a limit: index 41 gives C0DE0042, index 9999 gives C0DE10000.
    return QStringLiteral("C0DE%1").arg(index + 1, 4, 10, QLatin1Char('0'));
}

QString FakeStation::randomAnswer(int type)
{
    static const QString letters = QStringLiteral("ABCD");
    switch (type) {
    case 2:
        return mRandom.bounded(2) ? QStringLiteral("Y") : QStringLiteral("N");
    case 3: {
        QString answer;
        // The mask runs from 1 to 15 and is never 0, so at least one letter is chosen. Mask 5 has
        // bits 0 and 2 set and gives "AC"; the letters come out in alphabetical order.
        const int mask = 1 + int(mRandom.bounded(15));
        for (int i = 0; i < letters.size(); ++i) {
            if (mask & (1 << i))
                answer += letters.at(i);
        }
        return answer;
    }
    // Type 1 also gets a letter here, which answerReport() then leaves out.
    default:
        return letters.at(int(mRandom.bounded(letters.size())));
    }
}

int FakeStation::cardDelay()
{
    // bounded() excludes its limit, so the 1 is added to make the longest delay possible.
    return mMaxDelayMs > 0 ? int(mRandom.bounded(mMaxDelayMs + 1)) : 0;
}

void FakeStation::sendInRound(int delayMs, const QByteArray &frame)
{
    const int round = mQuestion;
    QTimer::singleShot(delayMs, this, [this, round, frame] {
        if (round == mQuestion)
            send(frame);
    });
}

void FakeStation::reportCards(const QString &action, int percent)
{
    for (int i = 0; i < mCards; ++i) {
        // The draw is 0 to 99, so 90 lets 0 to 89 through. Each card is drawn by itself, so the
        // number that report varies around the percentage.
        if (int(mRandom.bounded(100)) >= percent)
            continue;
        const int delay = cardDelay();
        sendInRound(delay, report(QStringLiteral("action:%1;data:mac=%2").arg(action, cardId(i))));
    }
}

void FakeStation::answerQuestion(int qid, int type)
{
    for (int i = 0; i < mCards; ++i) {
        // Drawn in a statement of its own, before the answer: the order in which call arguments
        // are evaluated is not fixed, and a seeded run must use its random numbers in the same
        // order each time.
        const int delay = cardDelay();
        sendInRound(delay, answerReport(qid, type, cardId(i), randomAnswer(type)));
    }
}
