#include "roster/pinyininitials.h"

#include "foundation/globals.h"

QString pinyinInitials(const QString &name)
{
    QString initials;
    initials.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
            initials += c.toUpper();
        } else if (u >= '0' && u <= '9') {
            initials += c;
        } else {
            // Only the ideographs the table covers give a letter; the look-up checks the range.
            const QChar letter = pinyinInitial(c);
            if (!letter.isNull())
                initials += letter;
        }
    }
    return initials;
}
