#include "remote/multipartupload.h"

#include "remote/phoneform.h"

#include "foundation/storedfile.h"

#include <QDebug>
#include <QIODevice>
#include <QMap>

namespace {

// One line of the body without its LF and a CR before it.
QByteArray multipartLine(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The parameters of a Content-Disposition value ("form-data; name=\"f\"; filename=\"a;b.txt\""):
// keys in lower case, quoted values unquoted, so that a ";" or "=" inside quotes belongs to the
// value.
QMap<QString, QString> dispositionParameters(const QString &value)
{
    QMap<QString, QString> parameters;
    int at = value.indexOf(QLatin1Char(';'));
    while (at >= 0 && at < value.size()) {
        ++at; // past the ";"
        const int equals = value.indexOf(QLatin1Char('='), at);
        const int nextSemicolon = value.indexOf(QLatin1Char(';'), at);
        if (equals < 0 || (nextSemicolon >= 0 && nextSemicolon < equals)) {
            at = nextSemicolon;
            continue;
        }
        const QString key = value.mid(at, equals - at).trimmed().toLower();
        int i = equals + 1;
        while (i < value.size() && value.at(i) == QLatin1Char(' '))
            ++i;
        QString text;
        if (i < value.size() && value.at(i) == QLatin1Char('"')) {
            // A backslash stays as it is: names from Windows carry their folders with it.
            for (++i; i < value.size() && value.at(i) != QLatin1Char('"'); ++i)
                text += value.at(i);
            // A quote that does not close on its line: the value went on past a line break, and
            // keeps its opening quote to say so.
            if (i >= value.size())
                text.prepend(QLatin1Char('"'));
            at = value.indexOf(QLatin1Char(';'), i);
        } else {
            const int stop = value.indexOf(QLatin1Char(';'), i);
            text = value.mid(i, stop < 0 ? -1 : stop - i).trimmed();
            at = stop;
        }
        parameters.insert(key, text);
    }
    return parameters;
}

// An extended value ("UTF-8''%E4%BD%A0.txt"): its text, empty when it is not UTF-8.
QString extendedValue(const QString &value)
{
    const int quote = value.indexOf(QLatin1String("''"));
    if (quote < 0 || value.left(quote).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        return QString();
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.mid(quote + 2).toLatin1()));
}

} // namespace

MultipartUpload::MultipartUpload(QIODevice *body, const QByteArray &boundary)
    : mBody(body), mBoundary(boundary)
{
}

QByteArray MultipartUpload::boundaryOf(const QString &contentType)
{
    // The boundary parameter of "multipart/form-data; boundary=..." (quoted or not).
    const QMap<QString, QString> parameters = dispositionParameters(contentType);
    return parameters.value(QStringLiteral("boundary")).toUtf8();
}

bool MultipartUpload::parse(QString *why)
{
    if (!mBody->seek(0)) {
        *why = QStringLiteral("the body cannot be read");
        return false;
    }
    // The delimiter line: "--" and the boundary the head names, else (the phone's way) the body's
    // first line whatever it holds. Lines before it (a preamble, blank lines) are skipped.
    QByteArray boundary;
    if (!mBoundary.isEmpty()) {
        const QByteArray named = "--" + mBoundary;
        while (!mBody->atEnd() && mBody->pos() <= kMaxHeadBytes) {
            const QByteArray line = multipartLine(mBody->readLine(kMaxHeadBytes));
            if (line == named) {
                boundary = named;
                break;
            }
        }
        if (boundary.isEmpty() && !mBody->seek(0)) {
            *why = QStringLiteral("the body cannot be read");
            return false;
        }
    }
    while (boundary.isEmpty() && !mBody->atEnd() && mBody->pos() <= kMaxHeadBytes)
        boundary = multipartLine(mBody->readLine(kMaxHeadBytes));
    mPartStart = mBody->pos();
    mBoundaryLine = QString::fromUtf8(boundary);
    qInfo().noquote() << QStringLiteral("boundary: ") + PhoneForm::logText(boundary);
    if (boundary.isEmpty()) {
        *why = QStringLiteral("no boundary line");
        return false;
    }

    // The first part that carries a file: form fields before it (a client's other fields) are
    // passed over.
    for (;;) {
        bool isFile = false;
        qint64 partBegin = -1;
        while (partBegin < 0) {
            if (mBody->atEnd() || mBody->pos() - mPartStart > kMaxHeadBytes) {
                *why = QStringLiteral("the part's headers do not end");
                return false;
            }
            const QByteArray raw = multipartLine(mBody->readLine(kMaxHeadBytes));
            const QString line = QString::fromUtf8(raw);
            if (line.isEmpty()) {
                partBegin = mBody->pos();
            } else if (line.startsWith(QLatin1String("Content-Disposition:"), Qt::CaseInsensitive)) {
                // A NUL ends the text read; bytes that are no UTF-8 would come back as other
                // characters.
                if (raw.contains('\0'))
                    mNameProblem = QStringLiteral("the name holds a control character");
                else if (line.toUtf8() != raw)
                    mNameProblem = QStringLiteral("the name is not UTF-8");
                else
                    mNameProblem.clear();
                const QMap<QString, QString> fields = dispositionParameters(line);
                // The extended form names the file in UTF-8 and comes first where both are given.
                const QString extended = extendedValue(fields.value(QStringLiteral("filename*")));
                isFile = fields.contains(QStringLiteral("filename")) || !extended.isEmpty();
                mFileName = extended.isEmpty() ? fields.value(QStringLiteral("filename")) : extended;
                // What is left of a name cut by a line break would be stored under a cut name.
                if (mFileName.startsWith(QLatin1Char('"')) && mNameProblem.isEmpty())
                    mNameProblem = QStringLiteral("the name holds a line break");
            }
        }
        // The part ends at its own delimiter: a line end, then the boundary line. Searching for
        // the LF form also finds the CR LF form, whose CR is then left out of the data.
        const qint64 lineFeed = indexOf(mBody, '\n' + boundary, partBegin);
        if (lineFeed < 0) {
            *why = QStringLiteral("the part's closing boundary is missing");
            return false;
        }
        if (isFile) {
            mDataBegin = partBegin;
            mDataEnd = lineFeed;
            if (mDataEnd > mDataBegin && mBody->seek(mDataEnd - 1) && mBody->read(1) == "\r")
                --mDataEnd;
            return true;
        }
        // A field: on to the next part, unless this delimiter closes the body.
        if (!mBody->seek(lineFeed + 1 + boundary.size()) || mBody->peek(2) == "--" || mBody->atEnd()) {
            *why = QStringLiteral("no part carries a file");
            return false;
        }
        mBody->readLine(kMaxHeadBytes); // the rest of the delimiter line
        mPartStart = mBody->pos();
        mFileName.clear();
        mNameProblem.clear();
    }
}

QString MultipartUpload::baseName() const
{
    const int slash = qMax(mFileName.lastIndexOf(QLatin1Char('/')), mFileName.lastIndexOf(QLatin1Char('\\')));
    return mFileName.mid(slash + 1);
}

bool MultipartUpload::isNameStorable(QString *why) const
{
    if (!mNameProblem.isEmpty()) {
        *why = mNameProblem;
        return false;
    }
    const QString name = baseName();
    // A name of blanks and dots only names nothing a teacher can tell apart (nor, for dots only,
    // a file at all).
    bool blank = true;
    for (const QChar c : name)
        blank = blank && (c.isSpace() || c == QLatin1Char('.'));
    if (blank) {
        *why = QStringLiteral("the name is blank");
        return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            *why = QStringLiteral("the name holds a control character");
            return false;
        }
    }
    const int bytes = name.toUtf8().size();
    if (bytes > kMaxNameBytes) {
        *why = QStringLiteral("the name is %1 bytes long, more than %2").arg(bytes).arg(kMaxNameBytes);
        return false;
    }
    return true;
}

bool MultipartUpload::writeTo(const QString &path, QString *why) const
{
    StoredFile file(path);
    if (!file.open()) {
        *why = file.errorString();
        return false;
    }
    if (!mBody->seek(mDataBegin)) {
        *why = QStringLiteral("the body cannot be read");
        return false;
    }
    qint64 left = mDataEnd - mDataBegin;
    while (left > 0) {
        const QByteArray slice = mBody->read(qMin<qint64>(left, 1 << 20));
        if (slice.isEmpty() || !file.write(slice)) {
            *why = slice.isEmpty() ? QStringLiteral("the body ended early") : file.errorString();
            file.cancel();
            return false;
        }
        left -= slice.size();
    }
    if (!file.commit()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

qint64 MultipartUpload::indexOf(QIODevice *device, const QByteArray &needle, qint64 from, qint64 sliceBytes)
{
    if (needle.isEmpty() || !device->seek(from))
        return -1;
    // Each slice keeps the last needle length - 1 bytes of the one before, so a needle that
    // straddles two reads is still found.
    QByteArray window;
    qint64 windowStart = from;
    for (;;) {
        const QByteArray slice = device->read(sliceBytes);
        if (slice.isEmpty())
            return -1;
        window += slice;
        const int at = window.indexOf(needle);
        if (at >= 0)
            return windowStart + at;
        const int keep = qMin(window.size(), needle.size() - 1);
        windowStart += window.size() - keep;
        window = window.right(keep);
    }
}
