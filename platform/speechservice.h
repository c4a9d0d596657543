#pragma once

#include <QList>
#include <QString>

// The speech service (speech-dispatcher) that the speech engine connects to. The engine starts
// one of the user's own when none runs; that one outlives the program unless the program ends it,
// so the program notes which ran before it spoke and ends, on quitting, those it started.
namespace SpeechService {

// Process ids of this user's speech service servers.
QList<qint64> running();

// Ends the servers and the speech modules they started (each runs in a session of its own): asks
// them to stop, and kills what is still there after waitMs.
void end(const QList<qint64> &servers, int waitMs);

// A connection of the program's own to the user's speech service, started when none runs, that
// asks at once whether the service can speak: whether it answers, and has a voice module other
// than the silent one. While it is open, a server about to end for want of clients stays.
//
// The speech engine's own client dies on a connection that breaks while it starts (a server
// quitting, ended or crashed), so the engine is started only while such a connection is open and
// has been answered.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Empty when the service can speak; otherwise why not, for the log.
    QString whyNot() const { return mWhyNot; }

private:
    // The service's answer to `command`, or empty when it gave none or refused.
    QByteArray ask(const char *command);

    // The speech library's connection (a type it declares without a name of its own).
    void *mConnection = nullptr;
    QString mWhyNot;
};

// A write to a server that went fails on the calling thread, rather than ending the program with
// a broken pipe signal: the speech library writes to its socket as to a file. Threads the calling
// thread starts afterwards (the library's reader among them) inherit it.
void quietBrokenConnections();

} // namespace SpeechService
