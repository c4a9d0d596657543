#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// The first part of a multipart body, as the phone uploads a file: the first line is taken as
// the boundary line whatever it holds, the part's header lines run to the first empty line, and
// the part's bytes end where its own delimiter (line end, boundary line) begins. Only the first
// part is ever stored; the body is read from a device, so an upload spilled to a file is never
// held in memory whole.
class MultipartUpload
{
public:
    // The body's device, open for reading at its first byte; it must outlive the object.
    explicit MultipartUpload(QIODevice *body);

    // Reads the boundary line and the first part's headers and finds where its bytes end.
    // False, with the reason in *why, for a body that holds no complete first part.
    bool parse(QString *why);

    // The "filename" of the part's Content-Disposition with every double quote removed; empty
    // when it names none.
    QString fileName() const { return mFileName; }
    // The file name's last path component (after the last "/" or "\").
    QString baseName() const;
    // Whether the name can be stored exactly as it was sent: UTF-8, no control character (a NUL
    // among them), at most 255 bytes; *why says why not. A name that cannot would be stored
    // mangled or cut, and the phone could not find its file.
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
    QString mBoundaryLine;
    QString mFileName;
    // What is wrong with the Content-Disposition line's bytes, if anything.
    QString mNameProblem;
    qint64 mDataBegin = -1;
    qint64 mDataEnd = -1;
};
