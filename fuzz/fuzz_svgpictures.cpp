// The SVG drawing path: a document from outside cleaned of every reference out of it and drawn,
// both straight through SafeSvg and through the picture reader as a file (which tells the format
// by content, inflates a compressed document and fits the picture to the size shown).
// Input: byte 0 chooses the road (even: the cleaner and renderer, odd: a file the reader takes
// for SVG), the rest is the document.

#include "fuzzkit.h"

#include "foundation/safesvg.h"
#include "foundation/scaledimage.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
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
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(document);
    }
    // Only what is taken for SVG: the raster decoders are Debian's own and fuzzed there.
    QImageReader probe(path);
    probe.setDecideFormatFromContent(true);
    if (probe.format() != "svg" && probe.format() != "svgz")
        return 0;
    const ScaledImage::Result result = ScaledImage::read(path, shown);
    if (result.status == ScaledImage::Status::Ok)
        FUZZ_CHECK(result.image.width() <= shown.width() && result.image.height() <= shown.height());
    return 0;
}
