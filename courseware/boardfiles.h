#pragma once

#include "courseware/boardentry.h"
#include "courseware/boardreply.h"
#include "courseware/teachercard.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The class board's files: the board endpoint's reply, the teacher index "teacher.xml", the
// teacher detail files and the honour roll "redflag.xml", read into records. Every reader stops
// at the first XML error and keeps what it had read before it.
//
// The board folder "<data>/orvix" holds teacher.ver, teacher.xml, imgs/ (detail files and the
// cards' media), redflag.ver, redflag.xml and redflag/ (honour-roll pictures); files under imgs/
// and redflag/ are named after the last segment of their address.

BoardReply parseBoardReply(const QByteArray &body);
QList<BoardEntry> parseTeacherIndex(const QByteArray &content);
// Only `teacher` elements with a photo are cards.
QList<TeacherCard> parseTeacherCards(const QByteArray &content);
QList<BoardEntry> parseRedflags(const QByteArray &content);

// Appends the cards of the board folder that are current now, in index order, then file order,
// each with `photo` turned into its local file.
void loadCurrentTeacherItems(QList<TeacherCard> &cards);
void loadCurrentTeacherItems(QList<TeacherCard> &cards, const QDateTime &now);

// Whether the card is current at `now`: both ends belong to its time; an unreadable start holds
// nothing back, an unreadable end makes the card never current.
bool isTeacherCardCurrent(const TeacherCard &card, const QDateTime &now);

// "<data>/orvix", and its temporary twin "<data>/orvix_tmp", in which a new board is built.
QString boardFolder();
QString boardTempFolder();

// The file name an address is stored under: its last path segment, fully percent-decoded.
QString boardFileName(const QString &url);
// Where the file of `url` lives in `folder`; empty (with the reason in *why) when its name would
// not stay a plain file of that folder: empty, ".", "..", or holding a "/" (written as "%2F").
QString boardFilePath(const QString &folder, const QString &url, QString *why = nullptr);

// Puts the folder `fresh` in the place of `board`: the old board is moved aside, the new one moved
// in, and only then the old one removed. When a move fails the old board is put back and false
// returned: there is never a half-removed board, and a false return means nothing changed.
bool replaceBoardFolder(const QString &board, const QString &fresh);
