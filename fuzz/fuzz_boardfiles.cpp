// The class board's readers: the board endpoint's reply, the teacher index, the teacher detail
// files, the honour roll, and the file name a board address is stored under, which must stay a
// plain file of the board folder whatever the address holds.
// Input: byte 0 chooses the reader, the rest is its text.

#include "fuzzkit.h"

#include "courseware/boardfiles.h"

#include <QDateTime>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 5) {
    case 0:
        parseBoardReply(text);
        break;
    case 1:
        parseTeacherIndex(text);
        break;
    case 2: {
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 30));
        for (const TeacherCard &card : parseTeacherCards(text))
            isTeacherCardCurrent(card, now);
        break;
    }
    case 3:
        parseRedflags(text);
        break;
    default: {
        const QString folder = QStringLiteral("/board/imgs");
        const QString url = QString::fromUtf8(text);
        boardFileName(url);
        QString why;
        const QString path = boardFilePath(folder, url, &why);
        if (!path.isEmpty()) {
            const QFileInfo info(path);
            FUZZ_CHECK(info.path() == folder);
            FUZZ_CHECK(info.fileName() != QLatin1String(".") && info.fileName() != QLatin1String(".."));
            FUZZ_CHECK(path == folder + QLatin1Char('/') + info.fileName());
        }
        break;
    }
    }
    return 0;
}
