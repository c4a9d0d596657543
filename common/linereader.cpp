#include "common/linereader.h"

#include "common/peertext.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace LineWords {

QByteArray encode(const QString &text)
{
    return text.isEmpty() ? QByteArray("%") : QUrl::toPercentEncoding(text);
}

QString decode(const QByteArray &argument)
{
    return argument == "%" ? QString() : QUrl::fromPercentEncoding(argument);
}

QByteArray line(const QByteArray &verb, const QList<QByteArray> &arguments)
{
    QByteArray out = verb;
    for (const QByteArray &argument : arguments)
        out += ' ' + argument;
    return out + '\n';
}

QList<QByteArray> split(const QByteArray &line)
{
    return line.split(' ');
}

bool takeLine(QByteArray &pending, QByteArray *line)
{
    const int end = pending.indexOf('\n');
    if (end < 0)
        return false;
    *line = pending.left(end > 0 && pending.at(end - 1) == '\r' ? end - 1 : end);
    pending.remove(0, end + 1);
    return true;
}

QByteArray oneLine(const QString &text)
{
    return peerText(text).toUtf8();
}

} // namespace LineWords

LineReader::LineReader(int maxLine, QObject *parent) : QObject(parent), mMaxLine(maxLine) {}

int LineReader::takeStandardInput()
{
    const int input = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || null < 0)
        return -1;
    ::dup2(null, STDIN_FILENO);
    ::close(null);
    return input;
}

void LineReader::watch(int fd)
{
    mFd = fd;
    mNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &LineReader::onReadable);
}

void LineReader::onReadable()
{
    char buffer[65536];
    const ssize_t got = ::read(mFd, buffer, sizeof buffer);
    if (got > 0) {
        feed(QByteArray(buffer, int(got)));
        return;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got < 0)
        qWarning("input: read failed (errno %d)", errno);
    mNotifier->setEnabled(false);
    finish();
}

void LineReader::feed(const QByteArray &bytes)
{
    if (mFinished)
        return;
    int start = 0;
    while (start < bytes.size()) {
        const int end = bytes.indexOf('\n', start);
        if (end < 0) {
            if (!mDiscarding)
                mPending += bytes.mid(start);
            if (mPending.size() > mMaxLine) {
                if (mCutsLongLines)
                    Q_EMIT lineReceived(mPending.left(mMaxLine));
                else
                    qWarning("input: a line past %d bytes dropped", mMaxLine);
                mPending.clear();
                mDiscarding = true;
            }
            return;
        }
        if (mDiscarding)
            mDiscarding = false;
        else
            take(mPending + bytes.mid(start, end - start));
        mPending.clear();
        start = end + 1;
    }
}

void LineReader::finish()
{
    if (mFinished)
        return;
    if (!mPending.isEmpty() && !mDiscarding)
        take(mPending);
    mPending.clear();
    mFinished = true;
    Q_EMIT inputClosed();
}

void LineReader::take(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > mMaxLine) {
        if (mCutsLongLines)
            Q_EMIT lineReceived(line.left(mMaxLine));
        else
            qWarning("input: a line past %d bytes dropped", mMaxLine);
        return;
    }
    if (!line.isEmpty())
        Q_EMIT lineReceived(line);
}
