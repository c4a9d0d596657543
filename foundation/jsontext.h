#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

// JSON text from outside (the platform's replies, the phone's forms, stored files) read into a
// document. The text is checked against the JSON grammar first, without building anything, and
// only well-formed text reaches Qt's parser: Qt's parser loses the values it has already built
// when the text turns out malformed further on, so a peer that kept sending broken text would
// grow the program's memory with every answer.
namespace JsonText {

// The document of `text`, or a null document with `error` (if given) set as Qt's parser sets it:
// the kind of fault and the byte offset where it was found.
QJsonDocument parse(const QByteArray &text, QJsonParseError *error = nullptr);

// True when `text` is one well-formed JSON value with nothing but white space around it (a
// UTF-8 byte order mark may lead). Otherwise false, with the fault and its offset.
bool isWellFormed(const QByteArray &text, QJsonParseError::ParseError *fault = nullptr,
                  int *offset = nullptr);

// Nesting deeper than this is refused, as Qt's parser refuses it.
inline constexpr int kMaxDepth = 1024;

} // namespace JsonText
