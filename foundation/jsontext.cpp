#include "foundation/jsontext.h"

#include <QSet>
#include <QString>

#include <vector>

namespace JsonText {

namespace {

class Checker
{
public:
    explicit Checker(const QByteArray &text)
        : mBegin(reinterpret_cast<const uchar *>(text.constData())), mPos(mBegin), mEnd(mBegin + text.size())
    {
    }

    bool run()
    {
        if (mEnd - mPos >= 3 && mPos[0] == 0xEF && mPos[1] == 0xBB && mPos[2] == 0xBF)
            mPos += 3;
        skipSpace();
        if (!value())
            return false;
        skipSpace();
        if (mPos != mEnd)
            return fail(QJsonParseError::GarbageAtEnd);
        return true;
    }

    QJsonParseError::ParseError fault = QJsonParseError::NoError;
    int offset = 0;

private:
    // One value, its arrays and objects walked with a stack of their own (no recursion).
    bool value()
    {
        std::vector<uchar> open; // '[' or '{' of each container being read
        mNames.clear();
        for (;;) {
            skipSpace();
            if (mPos == mEnd)
                return fail(open.empty() ? QJsonParseError::IllegalValue
                                         : QJsonParseError::UnterminatedArray);
            const uchar c = *mPos;
            bool scalarRead = true;
            if (c == '[' || c == '{') {
                if (int(open.size()) >= kMaxDepth)
                    return fail(QJsonParseError::DeepNesting);
                open.push_back(c);
                if (c == '{')
                    mNames.push_back(QSet<QString>());
                ++mPos;
                skipSpace();
                const uchar close = c == '[' ? ']' : '}';
                if (mPos < mEnd && *mPos == close) {
                    ++mPos;
                    closeContainer(open);
                } else {
                    if (c == '{' && !member())
                        return false;
                    scalarRead = false;
                }
            } else if (c == '"') {
                if (!string())
                    return false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!number())
                    return false;
            } else if (!literal("true") && !literal("false") && !literal("null")) {
                return fail(QJsonParseError::IllegalValue);
            }
            if (!scalarRead)
                continue; // the container's first value comes next
            // A value ended: close what it ends, or go on to the next element.
            for (;;) {
                if (open.empty())
                    return true;
                skipSpace();
                if (mPos == mEnd)
                    return fail(open.back() == '[' ? QJsonParseError::UnterminatedArray
                                                   : QJsonParseError::UnterminatedObject);
                const uchar close = open.back() == '[' ? ']' : '}';
                if (*mPos == close) {
                    ++mPos;
                    closeContainer(open);
                    continue;
                }
                if (*mPos != ',')
                    return fail(open.back() == '[' ? QJsonParseError::MissingValueSeparator
                                                   : QJsonParseError::UnterminatedObject);
                ++mPos;
                if (open.back() == '{' && !member())
                    return false;
                break;
            }
        }
    }

    void closeContainer(std::vector<uchar> &open)
    {
        if (open.back() == '{')
            mNames.pop_back();
        open.pop_back();
    }

    // An object member's name and its colon; its value follows. A name given twice in one object is
    // refused: Qt's parser keeps the last value and loses the memory of the one it replaces. Names
    // that Qt may take for one (see comparable()) count as the same.
    bool member()
    {
        skipSpace();
        if (mPos == mEnd || *mPos != '"')
            return fail(QJsonParseError::IllegalValue);
        const uchar *nameStart = mPos;
        if (!string())
            return false;
        const QString name = comparable(nameOf(nameStart + 1, mPos - 1));
        if (mNames.back().contains(name)) {
            mPos = nameStart;
            return fail(QJsonParseError::IllegalValue);
        }
        mNames.back().insert(name);
        skipSpace();
        if (mPos == mEnd || *mPos != ':')
            return fail(QJsonParseError::MissingNameSeparator);
        ++mPos;
        return true;
    }

    // A name as Qt's parser may compare it: it keeps a name written with escapes in UTF-16 and one
    // without in UTF-8, and between the two a surrogate without its pair (an escape such as
    // backslash-u-d800) equals the replacement character U+FFFD written as it is. Such names would
    // name one member, and Qt would lose the value it replaces.
    static QString comparable(QString name)
    {
        for (int i = 0; i < name.size(); ++i) {
            const QChar c = name.at(i);
            if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                name[i] = QChar::ReplacementCharacter;
        }
        return name;
    }

    // The text of a well-formed string's content, escapes read as Qt's parser reads them.
    static QString nameOf(const uchar *begin, const uchar *end)
    {
        QString name;
        const uchar *run = begin;
        const auto flush = [&name, &run](const uchar *upTo) {
            name += QString::fromUtf8(reinterpret_cast<const char *>(run), int(upTo - run));
        };
        for (const uchar *p = begin; p < end;) {
            if (*p != '\\') {
                ++p;
                continue;
            }
            flush(p);
            const uchar c = p[1];
            p += 2;
            switch (c) {
            case 'b':
                name += QChar(0x08);
                break;
            case 'f':
                name += QChar(0x0C);
                break;
            case 'n':
                name += QChar(0x0A);
                break;
            case 'r':
                name += QChar(0x0D);
                break;
            case 't':
                name += QChar(0x09);
                break;
            case 'u':
                name += QChar(ushort(QByteArray(reinterpret_cast<const char *>(p), 4).toUShort(nullptr, 16)));
                p += 4;
                break;
            default:
                name += QChar(c);
                break;
            }
            run = p;
        }
        flush(end);
        return name;
    }

    bool string()
    {
        ++mPos; // the opening quote
        while (mPos < mEnd) {
            const uchar c = *mPos;
            if (c == '"') {
                ++mPos;
                return true;
            }
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (c < 0x80) {
                ++mPos; // control characters are taken as they are, as Qt's parser takes them
            } else if (!utf8()) {
                return fail(QJsonParseError::IllegalUTF8String);
            }
        }
        return fail(QJsonParseError::UnterminatedString);
    }

    // Qt's parser takes any character after a backslash for itself ("\\q" is "q"); only a "\\u"
    // needs its four hexadecimal digits.
    bool escape()
    {
        ++mPos;
        if (mPos == mEnd)
            return fail(QJsonParseError::IllegalEscapeSequence);
        if (*mPos++ != 'u')
            return true;
        for (int i = 0; i < 4; ++i, ++mPos) {
            if (mPos == mEnd || !isHex(*mPos))
                return fail(QJsonParseError::IllegalEscapeSequence);
        }
        return true;
    }

    // One UTF-8 sequence of two to four bytes: no overlong form, no surrogate, nothing past U+10FFFF.
    bool utf8()
    {
        const uchar lead = *mPos;
        int extra;
        uint min;
        uint cp;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            min = 0x80;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            min = 0x800;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            min = 0x10000;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (mEnd - mPos <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            const uchar next = mPos[i];
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        mPos += extra + 1;
        return true;
    }

    // A number as Qt's parser reads one: an optional minus, "0" or digits, an optional fraction
    // and exponent with digits that may be missing, and then the whole must read as a number.
    bool number()
    {
        const uchar *start = mPos;
        if (*mPos == '-')
            ++mPos;
        if (mPos < mEnd && *mPos == '0')
            ++mPos;
        else
            skipDigits();
        if (mPos < mEnd && *mPos == '.') {
            ++mPos;
            skipDigits();
        }
        if (mPos < mEnd && (*mPos == 'e' || *mPos == 'E')) {
            ++mPos;
            if (mPos < mEnd && (*mPos == '+' || *mPos == '-'))
                ++mPos;
            skipDigits();
        }
        const QByteArray text =
            QByteArray::fromRawData(reinterpret_cast<const char *>(start), int(mPos - start));
        bool ok = false;
        text.toLongLong(&ok);
        if (!ok)
            text.toDouble(&ok);
        if (!ok) {
            mPos = start;
            return fail(QJsonParseError::IllegalNumber);
        }
        return true;
    }

    bool literal(const char *word)
    {
        const uchar *p = mPos;
        for (; *word; ++word, ++p) {
            if (p == mEnd || *p != uchar(*word))
                return false;
        }
        mPos = p;
        return true;
    }

    void skipSpace()
    {
        while (mPos < mEnd && (*mPos == ' ' || *mPos == '\t' || *mPos == '\n' || *mPos == '\r'))
            ++mPos;
    }
    void skipDigits()
    {
        while (mPos < mEnd && isDigit(*mPos))
            ++mPos;
    }
    static bool isDigit(uchar c) { return c >= '0' && c <= '9'; }
    static bool isHex(uchar c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool fail(QJsonParseError::ParseError why)
    {
        fault = why;
        offset = int(mPos - mBegin);
        return false;
    }

    std::vector<QSet<QString>> mNames; // the member names of each object being read
    const uchar *mBegin;
    const uchar *mPos;
    const uchar *mEnd;
};

} // namespace

bool isWellFormed(const QByteArray &text, QJsonParseError::ParseError *fault, int *offset)
{
    Checker checker(text);
    const bool ok = checker.run();
    if (fault)
        *fault = checker.fault;
    if (offset)
        *offset = checker.offset;
    return ok;
}

QJsonDocument parse(const QByteArray &text, QJsonParseError *error)
{
    QJsonParseError::ParseError fault = QJsonParseError::NoError;
    int offset = 0;
    if (!isWellFormed(text, &fault, &offset)) {
        if (error) {
            error->error = fault;
            error->offset = offset;
        }
        return QJsonDocument();
    }
    return QJsonDocument::fromJson(text, error);
}

} // namespace JsonText
