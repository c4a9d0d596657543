// The phone server's readers of request text: the form body, the request target's path and
// query, header fields, and the multipart upload (read from a device in small slices); and the
// phone's search datagram that the class's find server answers (read with the request targets).
// Input: byte 0 chooses the reader, the rest is its text.

#include "fuzzkit.h"

#include "platform/httpsession.h"
#include "remote/devicefindserver.h"
#include "remote/httprouter.h"
#include "remote/multipartupload.h"

#include <QBuffer>

namespace {

void form(const QByteArray &body)
{
    QString decoded;
    HttpRouter::decodeFormBody(body, &decoded);
    const bool password = HttpRouter::holdsPassword(body);
    const QString echo = HttpRouter::echoBody(body, QString::fromUtf8(body));
    if (!password)
        FUZZ_CHECK(echo == QString::fromUtf8(body));
}

void target(const QByteArray &bytes)
{
    // Only the six bytes of the search word are a search.
    if (DeviceFindServer::isSearch(bytes))
        FUZZ_CHECK(bytes.size() == 6);
    const QString url = QString::fromUtf8(bytes);
    const QString path = HttpSession::urlPath(url);
    FUZZ_CHECK(!path.contains(QLatin1Char('?')));
    HttpSession::urlQuery(url);
}

void headerFields(const QByteArray &bytes)
{
    const QString line = QString::fromUtf8(bytes);
    HttpRouter::parseHeaderFields(line, QStringLiteral(";"), QStringLiteral("="));
    HttpRouter::parseHeaderFields(line, QStringLiteral(","), QStringLiteral(":"));
}

void multipart(const QByteArray &body, std::uint8_t slice)
{
    QByteArray bytes = body;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    // Without a boundary from the head (the phone's way), and with one: the head's Content-Type
    // made of the body's first bytes, so that it often names a line of the body.
    const QByteArray boundary =
        MultipartUpload::boundaryOf(QStringLiteral("multipart/form-data; boundary=") +
                                    QString::fromLatin1(bytes.mid(2, slice % 24)));
    for (const QByteArray &named : {QByteArray(), boundary}) {
        MultipartUpload upload(&device, named);
        QString why;
        if (upload.parse(&why)) {
            FUZZ_CHECK(upload.dataBegin() >= 0);
            FUZZ_CHECK(upload.dataBegin() <= upload.dataEnd());
            FUZZ_CHECK(upload.dataEnd() <= bytes.size());
            const QString base = upload.baseName();
            FUZZ_CHECK(!base.contains(QLatin1Char('/')) && !base.contains(QLatin1Char('\\')));
        }
    }
    // The sliced search finds what a search of the whole body finds, wherever the slices fall.
    if (bytes.size() >= 4) {
        const int needleAt = slice % bytes.size();
        const QByteArray needle = bytes.mid(needleAt, 1 + (slice % 7));
        const qint64 from = slice % 3;
        const qint64 sliced = MultipartUpload::indexOf(&device, needle, from, 1 + (slice % 13));
        FUZZ_CHECK(sliced == bytes.indexOf(needle, int(from)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 4) {
    case 0:
        form(text);
        break;
    case 1:
        target(text);
        break;
    case 2:
        headerFields(text);
        break;
    default:
        multipart(text, data[0]);
        break;
    }
    return 0;
}
