// A data base station on loopback, for trying the program without the hardware: it accepts the
// program's link on 127.0.0.1, answers its search sent to 127.255.255.255, prints every command
// it receives, and lets a number of virtual cards answer each question, check in at attendance and shake at a
// shake pick.

#include "common/termination.h"
#include "fakestation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// A local static is built at the first call, so the stream exists only once main() has something
// to print, and later calls share it.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Qt::endl flushes as well as ending the line. Without the flush, lines sent to a pipe or a log
// file could sit in the buffer for as long as the event loop runs.
void say(const QString &line)
{
    out() << line << Qt::endl;
}

} // namespace

// Checks the options, sets up the station, opens both ports and only then runs the event loop.
// Exit code 2 means a bad option value, 1 a port that could not be opened.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-station"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A data base station on loopback: TCP on 127.0.0.1, search replies to 127.255.255.255:9879.\n"
        "Virtual cards are named C0DE0001, C0DE0002, ..."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (default 9877)."),
                                        QStringLiteral("port"), QStringLiteral("9877"));
    const QCommandLineOption nameOption(QStringLiteral("name"),
                                        QStringLiteral("Station name (default R2208)."),
                                        QStringLiteral("name"), QStringLiteral("R2208"));
    const QCommandLineOption macOption(QStringLiteral("mac"),
                                       QStringLiteral("Station MAC address (default 12:34:56:78:9A:BC)."),
                                       QStringLiteral("mac"), QStringLiteral("12:34:56:78:9A:BC"));
    const QCommandLineOption cardsOption(
        QStringLiteral("cards"),
        QStringLiteral("Virtual cards that answer each question, check in and shake (default 0)."),
        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption delayOption(
        QStringLiteral("max-delay"), QStringLiteral("Longest answer delay of a card in ms (default 5000)."),
        QStringLiteral("ms"), QStringLiteral("5000"));
    // The help text and the default value come from the same call, so they cannot drift apart.
    const QCommandLineOption terminalOption(
        QStringLiteral("terminal-info"),
        QStringLiteral("Answer to the terminal information request (default %1).")
            .arg(FakeStation::defaultTerminalInfo()),
        QStringLiteral("pairs"), FakeStation::defaultTerminalInfo());
    parser.addOptions({portOption, nameOption, macOption, cardsOption, delayOption, terminalOption});
    // Ends the program itself on --help or an unknown option. The values are still plain text
    // afterwards; the numbers are checked below.
    parser.process(app);

    bool portOk = false, cardsOk = false, delayOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const int cards = parser.value(cardsOption).toInt(&cardsOk);
    const int maxDelay = parser.value(delayOption).toInt(&delayOk);
    // The port is checked while it is still a uint: cast to quint16 first, 70000 would pass as
    // 4464. 0 is refused because the start line prints the port asked for. No cards and no delay
    // are both allowed.
    if (!portOk || port == 0 || port > 65535 || !cardsOk || cards < 0 || !delayOk || maxDelay < 0) {
        say(QStringLiteral("fake-station: invalid --port, --cards or --max-delay"));
        return 2;
    }

    FakeStation station;
    // The station gets all its settings before it listens, so a host finds them in place from its
    // first connection.
    station.setName(parser.value(nameOption));
    station.setMac(parser.value(macOption));
    station.setVirtualCards(cards, maxDelay);
    station.setFinishOnEnd(true);
    station.setTerminalInfo(parser.value(terminalOption));
    if (!station.listen(FakeStation::loopback(), quint16(port))) {
        say(QStringLiteral("fake-station: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    // --port moves only the TCP side; searches are received on 9879 whatever it says. Failing here
    // ends the program even though the TCP port is already open.
    if (!station.listenSearch(9879)) {
        say(QStringLiteral("fake-station: cannot receive searches on 127.255.255.255:9879"));
        return 1;
    }
    QObject::connect(&station, &FakeStation::hostConnected, [] { say(QStringLiteral("host connected")); });
    QObject::connect(&station, &FakeStation::hostDisconnected,
                     [] { say(QStringLiteral("host disconnected")); });
    // Bytes that are not valid UTF-8 are printed as replacement characters, so the line shows the
    // command as text, not byte for byte.
    QObject::connect(&station, &FakeStation::commandReceived, [](const QByteArray &text) {
        say(QStringLiteral("command: ") + QString::fromUtf8(text));
    });
    QObject::connect(&station, &FakeStation::searchReceived, [](const QByteArray &text) {
        say(QStringLiteral("search: ") + QString::fromUtf8(text));
    });

    Termination::quitOnSignals();
    // Printed once both ports are open, so a script may wait for this line before it connects.
    say(QStringLiteral("station %1 (%2) on 127.0.0.1:%3, %4 virtual cards")
            .arg(station.name(), station.mac())
            .arg(port)
            .arg(cards));
    return app.exec();
}
