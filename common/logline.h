#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>
#include <QtGlobal>

// One line of a program's log, as every program of the suite writes it: the time, the level's
// word (none for information), the message; and its way to the file, whole or not at all told.
namespace LogLine {

// "Debug:", "Warning:", "Critical:", "Fatal:", or "" for information.
const char *levelWord(QtMsgType type);
// "HH:mm:ss" + the level's word + the message.
QString format(QtMsgType type, const QString &message, const QTime &time);
// Appends bytes to the file at path, opened, written unbuffered and closed again, so that the line
// is in the file even if the program dies next; false when it did not reach the file whole.
bool append(const QString &path, const QByteArray &bytes);

} // namespace LogLine
