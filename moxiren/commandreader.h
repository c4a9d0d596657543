#pragma once

#include <QByteArray>
#include <QObject>

class LineReader;

// The words that steer the player, one per line on its standard input.
enum class PlayerWord {
    Pause,       // "pause"
    Resume,      // "resume"
    VolumeUp,    // "volume_up"
    VolumeDown,  // "volume_down"
    FastForward, // "ff"
    FastBack,    // "fb"
    Close,       // "close"
};

// Turns each line of the player's input into a word. Lines that are no word are logged and
// skipped; a line longer than any word could be is dropped.
class CommandReader : public QObject
{
    Q_OBJECT
public:
    explicit CommandReader(QObject *parent = nullptr);

    // Reads the descriptor from the event loop as data arrives.
    void watch(int fd);
    // Bytes as they arrive, in pieces of any size.
    void feed(const QByteArray &bytes);
    // The input ended: a last line without its end still counts; inputClosed() follows.
    void finish();

    // The word of one line, without its line end; surrounding white space is ignored.
    static bool parse(const QByteArray &line, PlayerWord *word);
    static const int kMaxLine = 256;

Q_SIGNALS:
    void wordReceived(PlayerWord word);
    void inputClosed();

private:
    void takeLine(const QByteArray &line);

    LineReader *mLines;
};
