/*
 * Turns text or raw bytes into a QString in which control characters appear as \xNN. The byte
 * overload walks the array once: ASCII is copied or escaped, a longer sequence is measured by
 * utf8SequenceLength() and decoded whole, and a byte that starts none is escaped alone. The
 * QString overload looks at UTF-16 units, its input being decoded already.
 */
#include "common/peertext.h"

namespace {

void appendEscaped(QString &out, uint value)
{
    out += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
}

// Length of the valid UTF-8 sequence at i, 0 when the byte there does not start one.
int utf8SequenceLength(const QByteArray &bytes, int i)
{
    const uchar lead = uchar(bytes.at(i));
    int length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((uchar(bytes.at(i + k)) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

QString peerText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u < 0x20 || u == 0x7F)
            appendEscaped(out, u);
        else
            out += ch;
    }
    return out;
}

QString peerText(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    int i = 0;
    while (i < bytes.size()) {
        const uchar byte = uchar(bytes.at(i));
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                appendEscaped(out, byte);
            else
                out += QLatin1Char(char(byte));
            ++i;
            continue;
        }
        const int length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            // Just this one byte is given up, so the next is examined afresh: the bytes C3 41 come
            // out as "\xc3A", with the letter kept.
            appendEscaped(out, byte);
            ++i;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + i, length);
        i += length;
    }
    return out;
}
