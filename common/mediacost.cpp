#include "common/mediacost.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MediaCost {

namespace {

constexpr quint32 kEbmlHeader = 0x1A45DFA3;
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kAttachments = 0x1941A469;
// A file of more top-level elements than this is not walked to its end.
constexpr int kMaxElements = 1 << 20;

// An element's ID (its marker bits kept, as IDs are written) or, with `size`, its data size; -1
// at the end of the file or for bytes that are no number of this kind; `unknown` for the size
// that says "to the end of the parent".
qint64 readNumber(QFile &file, bool size, bool *unknown = nullptr)
{
    uchar first = 0;
    if (!file.getChar(reinterpret_cast<char *>(&first)) || first == 0)
        return -1;
    int length = 1;
    while (!(first & (0x80 >> (length - 1))))
        ++length;
    if (!size && length > 4)
        return -1;
    quint64 value = size ? (first & (0xFF >> length)) : first;
    bool allOnes = size && value == quint64(0xFF >> length);
    for (int i = 1; i < length; ++i) {
        uchar next = 0;
        if (!file.getChar(reinterpret_cast<char *>(&next)))
            return -1;
        value = (value << 8) | next;
        allOnes = allOnes && next == 0xFF;
    }
    if (unknown)
        *unknown = allOnes;
    return qint64(value & 0x00FFFFFFFFFFFFFFULL);
}

} // namespace

qint64 attachmentBytes(const QString &path)
{
    // Without waiting: a pipe in the file's place is no media file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status
    {
    };
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || readNumber(file, false) != kEbmlHeader ||
        !file.seek(0))
        return -1;
    qint64 total = 0;
    // The top-level elements (the header, segments), and inside each segment its children.
    qint64 end = file.size();
    for (int count = 0; count < kMaxElements && file.pos() < end; ++count) {
        bool unknown = false;
        const qint64 id = readNumber(file, false);
        const qint64 size = id < 0 ? -1 : readNumber(file, true, &unknown);
        if (size < 0)
            break;
        if (id == kSegment) {
            // Its children follow; a segment of unknown size runs to the end of the file.
            if (!unknown)
                end = qMin(file.size(), file.pos() + size);
            continue;
        }
        // An element of unknown size inside a segment (a live cluster) runs to its end.
        if (unknown)
            break;
        if (id == kAttachments)
            total += size;
        if (!file.seek(file.pos() + size))
            break;
        // Past a segment's end the next top-level element (another segment) is read.
        if (file.pos() >= end)
            end = file.size();
    }
    return total;
}

} // namespace MediaCost
