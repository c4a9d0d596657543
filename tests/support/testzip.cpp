#include "testzip.h"

#include <QFile>

#include <zlib.h>

namespace {

void putU16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

void putU32(QByteArray &out, quint32 v)
{
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}

} // namespace

void TestZip::add(const QString &name, const QByteArray &data, bool deflate)
{
    Entry e;
    e.name = name.toUtf8();
    e.data = data;
    e.deflate = deflate;
    e.utf8Name = true;
    mEntries.append(e);
}

QByteArray TestZip::deflateRaw(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray TestZip::bytes() const
{
    QByteArray archive;
    QByteArray directory;
    for (const Entry &e : mEntries) {
        const bool folder = e.name.endsWith('/');
        QByteArray packed = e.deflate && !folder ? deflateRaw(e.data) : e.data;
        if (e.damaged && !packed.isEmpty())
            packed[packed.size() / 2] = char(~packed.at(packed.size() / 2));
        const quint32 crc =
            quint32(crc32(0L, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        const quint32 size = quint32(e.declaredSize >= 0 ? e.declaredSize : e.data.size());
        const quint32 flags = e.utf8Name ? 0x0800 : 0;
        const quint32 method = e.deflate && !folder ? 8 : 0;
        const quint32 offset = quint32(archive.size());

        putU32(archive, 0x04034b50);
        putU16(archive, 20);
        putU16(archive, flags);
        putU16(archive, method);
        putU16(archive, 0);    // time
        putU16(archive, 0x21); // 1980-01-01
        putU32(archive, crc);
        putU32(archive, quint32(packed.size()));
        putU32(archive, size);
        putU16(archive, quint32(e.name.size()));
        putU16(archive, 0);
        archive += e.name;
        archive += packed;

        putU32(directory, 0x02014b50);
        putU16(directory, 0x031e); // made on Unix
        putU16(directory, 20);
        putU16(directory, flags);
        putU16(directory, method);
        putU16(directory, 0);
        putU16(directory, 0x21);
        putU32(directory, crc);
        putU32(directory, quint32(packed.size()));
        putU32(directory, size);
        putU16(directory, quint32(e.name.size()));
        putU16(directory, 0); // extra
        putU16(directory, 0); // comment
        putU16(directory, 0); // disk
        putU16(directory, 0); // internal attributes
        putU32(directory, folder ? (040755u << 16) | 0x10 : (0100644u << 16));
        putU32(directory, offset);
        directory += e.name;
    }
    const quint32 directoryOffset = quint32(archive.size());
    archive += directory;
    putU32(archive, 0x06054b50);
    putU16(archive, 0);
    putU16(archive, 0);
    putU16(archive, quint32(mEntries.size()));
    putU16(archive, quint32(mEntries.size()));
    putU32(archive, quint32(directory.size()));
    putU32(archive, directoryOffset);
    putU16(archive, 0);
    return archive;
}

bool TestZip::write(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes()) >= 0;
}
