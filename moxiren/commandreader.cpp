#include "moxiren/commandreader.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

CommandReader::CommandReader(QObject *parent) : QObject(parent) {}

void CommandReader::watch(int fd)
{
    mFd = fd;
    mNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &CommandReader::onReadable);
}

void CommandReader::onReadable()
{
    char buffer[4096];
    const ssize_t n = ::read(mFd, buffer, sizeof buffer);
    if (n > 0) {
        feed(QByteArray(buffer, int(n)));
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n < 0)
        qWarning("input: read failed (errno %d)", errno);
    mNotifier->setEnabled(false);
    finish();
}

void CommandReader::feed(const QByteArray &bytes)
{
    if (mFinished)
        return;
    int start = 0;
    while (start < bytes.size()) {
        const int end = bytes.indexOf('\n', start);
        if (end < 0) {
            if (!mDiscarding)
                mPending += bytes.mid(start);
            if (mPending.size() > kMaxLine) {
                qWarning("input: line longer than %d bytes dropped", kMaxLine);
                mPending.clear();
                mDiscarding = true;
            }
            return;
        }
        if (mDiscarding)
            mDiscarding = false;
        else
            takeLine(mPending + bytes.mid(start, end - start));
        mPending.clear();
        start = end + 1;
    }
}

void CommandReader::finish()
{
    if (mFinished)
        return;
    if (!mPending.isEmpty() && !mDiscarding)
        takeLine(mPending);
    mPending.clear();
    mFinished = true;
    Q_EMIT inputClosed();
}

void CommandReader::takeLine(const QByteArray &line)
{
    if (line.size() > kMaxLine) {
        qWarning("input: line longer than %d bytes dropped", kMaxLine);
        return;
    }
    PlayerWord word;
    if (parse(line, &word)) {
        Q_EMIT wordReceived(word);
        return;
    }
    // Quoted and escaped by the log: the line may hold anything.
    if (!line.trimmed().isEmpty())
        qWarning() << "input: unknown word" << line.trimmed();
}

bool CommandReader::parse(const QByteArray &line, PlayerWord *word)
{
    static const struct
    {
        const char *text;
        PlayerWord word;
    } kWords[] = {
        {"pause", PlayerWord::Pause},        {"resume", PlayerWord::Resume},
        {"volume_up", PlayerWord::VolumeUp}, {"volume_down", PlayerWord::VolumeDown},
        {"ff", PlayerWord::FastForward},     {"fb", PlayerWord::FastBack},
        {"close", PlayerWord::Close},
    };
    // trimmed() also takes the CR of a CR LF line end.
    const QByteArray text = line.trimmed();
    for (const auto &entry : kWords) {
        if (text == entry.text) {
            *word = entry.word;
            return true;
        }
    }
    return false;
}
