// The opener's checks of a file from the phone or the platform: its type by content and by
// name, the zip container's central directory and OpenDocument "mimetype" entry, and whether it
// is a page (and text) or playable media, and what a player would hold of its attachments.
// Input: byte 0 chooses the name's suffix, the rest is the file's content.

#include "fuzzkit.h"

#include "common/mediacost.h"
#include "platform/openablefile.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 1)
        return 0;
    static const char *const kSuffixes[] = {"docx", "xlsx", "pptx", "odt", "ods", "odp",
                                            "pdf",  "txt",  "png",  "jpg", "mp4", "mp3",
                                            "zip",  "jar",  "html", "svg", "doc", "rtf", "mkv"};
    static QTemporaryDir *root = new QTemporaryDir;
    const QString path = root->path() + QStringLiteral("/file.") +
                         QString::fromLatin1(kSuffixes[data[0] % (sizeof kSuffixes / sizeof *kSuffixes)]);
    fuzzkit::writeFile(path, QByteArray(reinterpret_cast<const char *>(data) + 1, int(size - 1)));
    QString why;
    const bool openable = OpenableFile::isOpenable(path, &why);
    FUZZ_CHECK(openable || !why.isEmpty());
    const bool page = OpenableFile::isPage(path);
    // A web page never goes to the desktop, whatever its name.
    FUZZ_CHECK(!(page && openable));
    QString mediaWhy;
    OpenableFile::isPlayableMedia(path, &mediaWhy);
    QString textWhy;
    OpenableFile::isPageText(path, &textWhy);
    // Never more attachments than the file holds bytes.
    FUZZ_CHECK(MediaCost::attachmentBytes(path) <= qint64(size));
    return 0;
}
