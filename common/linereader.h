#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The words the programs of the suite speak to each other, one per line: a verb and its arguments
// separated by single spaces, each text argument percent-encoded, so that a line holds no space,
// line end or byte of its own.
namespace LineWords {

// Never empty, so that an empty text still is one argument.
QByteArray encode(const QString &text);
QString decode(const QByteArray &argument);
// The line for a verb and its (already encoded) arguments, with its line end.
QByteArray line(const QByteArray &verb, const QList<QByteArray> &arguments = {});
// A line without its end, cut into its verb and arguments.
QList<QByteArray> split(const QByteArray &line);
// Cuts the first whole line (LF, with or without CR before it) off `pending` into `line`, without
// its end; false while `pending` holds no line end yet. For a stream that mixes lines with other
// bytes; a stream of lines alone is read by a LineReader.
bool takeLine(QByteArray &pending, QByteArray *line);
// A log message as one line, without its end: UTF-8 written as peerText writes it (control
// characters as \xNN).
QByteArray oneLine(const QString &text);

} // namespace LineWords

// Cuts a stream of bytes into lines (LF, with or without CR before it), from a descriptor read in
// the event loop or from bytes fed in pieces of any size. A line longer than the bound is dropped
// up to its end (or, for a log, cut: its first bytes up to the bound are a line), so that a stray
// stream cannot grow the buffer; empty lines are passed by. When the input ends, a last line
// without its end still counts, and inputClosed() follows, once.
class LineReader : public QObject
{
    Q_OBJECT
public:
    explicit LineReader(int maxLine, QObject *parent = nullptr);

    // A line longer than the bound gives its first maxLine bytes as a line of its own (a log
    // keeps what starts a long line); by default it is dropped whole.
    void setCutsLongLines(bool cuts) { mCutsLongLines = cuts; }

    // A program steered by words on its standard input reads them from a copy of it, and
    // descriptor 0 itself is pointed at /dev/null: libmpv's probing of video outputs may close
    // descriptor 0 (Debian 12's mpv closes it when its GPU output finds no DRM device, as under a
    // virtual X server), after which the next X connection would take the number and the words
    // would be read from it. The copy; -1 on failure.
    static int takeStandardInput();

    // Reads the descriptor from the event loop as data arrives; its end finishes the input.
    void watch(int fd);
    void feed(const QByteArray &bytes);
    void finish();

Q_SIGNALS:
    // A line without its end.
    void lineReceived(const QByteArray &line);
    void inputClosed();

private:
    void onReadable();
    void take(QByteArray line);

    const int mMaxLine;
    QSocketNotifier *mNotifier = nullptr;
    int mFd = -1;
    QByteArray mPending;
    bool mDiscarding = false;
    bool mFinished = false;
    bool mCutsLongLines = false;
};
