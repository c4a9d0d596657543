#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// The file of a multipart body: the delimiter line is "--" and the boundary that the request's
// head names (without one, as the phone sends it, the body's first line whatever it holds; lines
// before it are passed over), each part's header lines run to the first empty line, and a part's
// bytes end where its own delimiter (line end, boundary line) begins. The first part that names a
// file (filename, or filename* in UTF-8) is the one stored; form fields before it are passed over.
// The body is read from a device, so an upload spilled to a file is never held in memory whole.
class MultipartUpload
{
public:
    // The body's device, open for reading at its first byte; it must outlive the object.
    explicit MultipartUpload(QIODevice *body, const QByteArray &boundary = QByteArray());
    // The boundary parameter of a Content-Type value, empty when it names none.
    static QByteArray boundaryOf(const QString &contentType);

    // Reads the boundary line and the first part's headers and finds where its bytes end.
    // False, with the reason in *why, for a body that holds no complete first part.
    bool parse(QString *why);

    // The file name of the part's Content-Disposition (a quoted one unquoted); empty when it
    // names none.
    QString fileName() const { return mFileName; }
    // The file name's last path component (after the last "/" or "\").
    QString baseName() const;
    // Whether the name can be stored exactly as it was sent: UTF-8, no control character (a NUL
    // among them), at most 255 bytes; *why says why not. A name that cannot would be stored
    // mangled or cut, and the phone could not find its file. A name of blanks and dots only is
    // refused too.
    bool isNameStorable(QString *why) const;
    static constexpr int kMaxNameBytes = 255;
    qint64 dataBegin() const { return mDataBegin; }
    qint64 dataEnd() const { return mDataEnd; }

    // Writes the part's bytes to the path, replacing a file there only once all were written.
    bool writeTo(const QString &path, QString *why) const;

    // Where the needle first occurs in the device at or after `from`, -1 when it does not; the
    // device is read in slices of `sliceBytes`.
    static qint64 indexOf(QIODevice *device, const QByteArray &needle, qint64 from,
                          qint64 sliceBytes = 1 << 20);

    // Part headers beyond this are not a phone's upload.
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;

private:
    QIODevice *const mBody;
    const QByteArray mBoundary;
    qint64 mPartStart = 0;
    QString mBoundaryLine;
    QString mFileName;
    // What is wrong with the Content-Disposition line's bytes, if anything.
    QString mNameProblem;
    qint64 mDataBegin = -1;
    qint64 mDataEnd = -1;
};
