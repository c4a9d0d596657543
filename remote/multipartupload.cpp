#include "remote/multipartupload.h"

#include "remote/httprouter.h"

#include "foundation/storedfile.h"

#include <QDebug>
#include <QIODevice>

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

} // namespace

MultipartUpload::MultipartUpload(QIODevice *body) : mBody(body) {}

bool MultipartUpload::parse(QString *why)
{
    if (!mBody->seek(0)) {
        *why = QStringLiteral("the body cannot be read");
        return false;
    }
    const QByteArray boundary = multipartLine(mBody->readLine(kMaxHeadBytes));
    mBoundaryLine = QString::fromUtf8(boundary);
    qInfo().noquote() << QStringLiteral("boundary: ") + HttpRouter::logText(boundary);
    if (boundary.isEmpty()) {
        *why = QStringLiteral("no boundary line");
        return false;
    }

    while (mDataBegin < 0) {
        if (mBody->atEnd() || mBody->pos() > kMaxHeadBytes) {
            *why = QStringLiteral("the part's headers do not end");
            return false;
        }
        const QByteArray raw = multipartLine(mBody->readLine(kMaxHeadBytes));
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty()) {
            mDataBegin = mBody->pos();
        } else if (line.startsWith(QLatin1String("Content-Disposition"))) {
            // A NUL ends the text read; bytes that are no UTF-8 would come back as other
            // characters.
            if (raw.contains('\0'))
                mNameProblem = QStringLiteral("the name holds a control character");
            else if (line.toUtf8() != raw)
                mNameProblem = QStringLiteral("the name is not UTF-8");
            else
                mNameProblem.clear();
            const QMap<QString, QString> fields =
                HttpRouter::parseHeaderFields(line, QStringLiteral(";"), QStringLiteral("="));
            mFileName = fields.value(QStringLiteral("filename"));
            // A quoted name whose quote does not close on its line went on past a line break:
            // what is left of it here would be a cut name.
            if (mFileName.startsWith(QLatin1Char('"')) && mFileName.count(QLatin1Char('"')) < 2 &&
                mNameProblem.isEmpty())
                mNameProblem = QStringLiteral("the name holds a line break");
            mFileName.remove(QLatin1Char('"'));
        }
    }

    // The part ends at its own delimiter: a line end, then the boundary line. Searching for the
    // LF form also finds the CR LF form, whose CR is then left out of the data.
    const qint64 lineFeed = indexOf(mBody, '\n' + boundary, mDataBegin);
    if (lineFeed < 0) {
        *why = QStringLiteral("the part's closing boundary is missing");
        return false;
    }
    mDataEnd = lineFeed;
    if (mDataEnd > mDataBegin && mBody->seek(mDataEnd - 1) && mBody->read(1) == "\r")
        --mDataEnd;
    return true;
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
