#pragma once

#include <QColor>
#include <QString>

extern const QColor g_accentColor;
// The platform's base when server.ini names none, for the class board's requests.
extern const QString g_defaultBaseUrl;
// One upper-case letter per ideograph U+4E00..U+9FA5: the first letter of its pinyin reading.
extern const QString g_pinyinInitialTable;

// The first pinyin letter of an ideograph, or a null QChar when the table has none.
QChar pinyinInitial(QChar ch);
