/*
 * Holds the accent colour and finds a character's letter by its offset from U+4E00.
 */
#include "foundation/globals.h"

const QColor g_accentColor(24, 144, 255, 255);

QChar pinyinInitial(QChar ch)
{
    const int index = int(ch.unicode()) - 0x4E00;
    if (index < 0 || index >= g_pinyinInitialTable.size())
        return QChar();
    return g_pinyinInitialTable.at(index);
}
