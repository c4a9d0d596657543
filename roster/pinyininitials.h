#pragma once

#include <QString>

// The initial letters of a name, for the initial-letter filters: Latin letters upper-cased,
// digits kept, each ideograph of U+4E00..U+9FA5 replaced by the first letter of its pinyin
// reading; everything else (spaces, punctuation, other scripts, ideographs outside that block)
// is dropped. "Ab3 c" gives "AB3C"; an empty name gives "".
QString pinyinInitials(const QString &name);
