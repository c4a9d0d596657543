/*
 * Bytes from a watched descriptor or from feed() go through one LineReader, and each line it gives
 * is matched against a fixed table, leaving as wordReceived() when it is a word.
 */
#include "moxiren/commandreader.h"

#include "common/linereader.h"

#include <QDebug>

// The line reader is a child of this object, so Qt deletes it along with it.
CommandReader::CommandReader(QObject *parent) : QObject(parent), mLines(new LineReader(kMaxLine, this))
{
    connect(mLines, &LineReader::lineReceived, this, &CommandReader::takeLine);
    connect(mLines, &LineReader::inputClosed, this, &CommandReader::inputClosed);
}

void CommandReader::watch(int fd)
{
    mLines->watch(fd);
}

void CommandReader::feed(const QByteArray &bytes)
{
    mLines->feed(bytes);
}

void CommandReader::finish()
{
    mLines->finish();
}

void CommandReader::takeLine(const QByteArray &line)
{
    // Holds no value until parse() returns true, so it is read only in that branch.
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
        // The whole trimmed line must match, case included: " ff\r" gives FastForward, "FF" or "ff
        // 2" nothing.
        if (text == entry.text) {
            *word = entry.word;
            return true;
        }
    }
    // *word is left untouched here.
    return false;
}
