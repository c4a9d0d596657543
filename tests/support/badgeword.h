#pragma once

#include <QString>

// The school's menu file (alias.txt) that calls the badge "小红花" by `word`, written at `path`
// and loaded into the menu alias map; false when the file cannot be written or read back.
bool useBadgeWord(const QString &path, const QString &word);
