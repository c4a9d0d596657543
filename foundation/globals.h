#pragma once

#include <QColor>
#include <QString>

extern const QColor g_accentColor;
// One upper-case letter per ideograph U+4E00..U+9FA5: the first letter of its pinyin reading.
extern const QString g_pinyinInitialTable;

// The first pinyin letter of an ideograph, or a null QChar when the table has none.
QChar pinyinInitial(QChar ch);
