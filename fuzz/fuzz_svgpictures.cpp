// The picture reader and what decides how a picture is shown: an SVG document cleaned of every
// reference out of it and drawn through SafeSvg; any file through the picture reader, which
// tells the format by content, works out from the header what a decode would take (JPEG
// segments, icon directories, PNG headers), refuses what is past its bounds and decodes the rest
// fitted to the size shown (PNG a row at a time, shrunk on the way).
// Input: byte 0 chooses the road (even: the cleaner and renderer; odd: a file for the picture
// reader, shown at a size from byte 1), the rest is the document.

#include "fuzzkit.h"

#include "foundation/safesvg.h"
#include "foundation/scaledimage.h"

#include <QGuiApplication>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application<QGuiApplication>();
    if (size < 1)
        return 0;
    const QByteArray document(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QSize shown(48, 48);
    if (data[0] % 2 == 0) {
        const QByteArray clean = SafeSvg::clean(document);
        if (clean.isEmpty())
            return 0;
        // What was kept is kept again: the cleaner's output is a document it accepts whole.
        FUZZ_CHECK(!SafeSvg::clean(clean).isEmpty());
        const QImage image = SafeSvg::render(
            clean, [&shown](const QSize &own) { return own.boundedTo(shown).expandedTo(QSize(1, 1)); });
        FUZZ_CHECK(image.isNull() || (image.width() <= shown.width() && image.height() <= shown.height()));
        return 0;
    }
    if (document.isEmpty())
        return 0;
    // Byte 1 of an odd road: the size shown, from 1 x 1 to 64 x 64, or the picture's own size.
    const std::uint8_t how = quint8(document.at(0));
    const QSize wanted = how == 0xFF ? QSize() : QSize(how % 64 + 1, (how / 4) % 64 + 1);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture"));
    fuzzkit::writeFile(path, document.mid(1));
    const qint64 estimate = ScaledImage::decodeBytes(path, wanted);
    FUZZ_CHECK(estimate >= -1);
    const ScaledImage::Result result = ScaledImage::read(path, wanted);
    if (result.status != ScaledImage::Status::Ok) {
        FUZZ_CHECK(result.image.isNull());
        return 0;
    }
    FUZZ_CHECK(!result.image.isNull());
    FUZZ_CHECK(qint64(result.image.width()) * result.image.height() <= ScaledImage::kMaxResultPixels);
    if (wanted.isValid()) {
        // Fitted into the size shown, turned by its Exif orientation, never enlarged.
        const QSize fit = result.image.size();
        FUZZ_CHECK((fit.width() <= wanted.width() && fit.height() <= wanted.height()) ||
                   (fit.height() <= wanted.width() && fit.width() <= wanted.height()));
    }
    return 0;
}
