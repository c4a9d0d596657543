/*
 * Reads the class board's XML and manages the folder it is stored in. parseBoardReply() takes
 * versions and file addresses from a reply, while loadCurrentTeacherItems() goes from the stored
 * index to its detail files, keeps the cards current at a given time and gives them local media
 * paths. Names taken from addresses pass through boardFilePath() before they are used as paths.
 * replaceBoardFolder() exchanges the whole folder for a new one.
 */
#include "courseware/boardfiles.h"

#include "foundation/datadir.h"
#include "foundation/pathguard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// Formats of the stored files are read as UTF-8 text with every line feed dropped, so that
// element text written over several lines comes out as one line.
QString boardFileText(const QByteArray &content)
{
    QString text = QString::fromUtf8(content);
    text.remove(QLatin1Char('\n'));
    return text;
}

QString boardAttribute(const QXmlStreamReader &reader, const char *name)
{
    return reader.attributes().value(QLatin1String(name)).toString();
}

int boardNumber(const QXmlStreamReader &reader, const char *name)
{
    bool ok = false;
    const int value = boardAttribute(reader, name).toInt(&ok, 10);
    // A missing, malformed or overflowing number reads as 0, which parseTeacherCards() replaces by
    // its default for the duration.
    return ok ? value : 0;
}

QList<BoardEntry> parseBoardEntries(const QByteArray &content, const char *element, const char *idAttribute,
                                    const char *typeAttribute)
{
    QList<BoardEntry> entries;
    QXmlStreamReader reader(boardFileText(content));
    // An XML error also makes atEnd() true, so a damaged file yields the entries read before the
    // damage.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String(element))
            continue;
        BoardEntry entry;
        entry.id = boardAttribute(reader, idAttribute);
        if (typeAttribute)
            entry.type = boardAttribute(reader, typeAttribute);
        entry.url = boardAttribute(reader, "url");
        qInfo().noquote() << QStringLiteral("%1 entry: id=%2 type=%3 url=%4")
                                 .arg(QLatin1String(element), entry.id, entry.type, entry.url);
        entries.append(entry);
    }
    return entries;
}

QDateTime boardTime(const QString &text)
{
    // "20240305081500" is 5 March 2024, 08:15:00 local time. Text of another form gives an invalid
    // time, which callers must test for.
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss"));
    time.setTimeSpec(Qt::LocalTime);
    return time;
}

QByteArray readBoardFile(const QString &path, bool *opened)
{
    QFile file(path);
    *opened = !path.isEmpty() && file.open(QIODevice::ReadOnly);
    return *opened ? file.readAll() : QByteArray();
}

} // namespace

BoardReply parseBoardReply(const QByteArray &body)
{
    BoardReply reply;
    // Trimmed because an XML declaration is accepted only at the very start; a blank line before
    // it would end the parsing with an error.
    QXmlStreamReader reader(body.trimmed());
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("teacher")) {
            // When the element occurs more than once, the last one wins.
            reply.teacherVersion = boardAttribute(reader, "version");
            reply.teacherFile = boardAttribute(reader, "file");
            qInfo().noquote() << QStringLiteral("teacher version: ") + reply.teacherVersion +
                                     QStringLiteral(" file: ") + reply.teacherFile;
        } else if (reader.name() == QLatin1String("redflag")) {
            reply.redflagVersion = boardAttribute(reader, "version");
            reply.redflagFile = boardAttribute(reader, "file");
            qInfo().noquote() << QStringLiteral("redflag version: ") + reply.redflagVersion +
                                     QStringLiteral(" file: ") + reply.redflagFile;
        }
    }
    return reply;
}

QList<BoardEntry> parseTeacherIndex(const QByteArray &content)
{
    return parseBoardEntries(content, "teacher", "version", nullptr);
}

QList<BoardEntry> parseRedflags(const QByteArray &content)
{
    return parseBoardEntries(content, "redflag", "id", "type");
}

QList<TeacherCard> parseTeacherCards(const QByteArray &content)
{
    QList<TeacherCard> cards;
    QXmlStreamReader reader(boardFileText(content));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("teacher"))
            continue;
        TeacherCard card;
        card.photo = boardAttribute(reader, "photo");
        if (card.photo.isEmpty())
            continue;
        qInfo().noquote() << QStringLiteral("photo: ") + card.photo;
        card.name = boardAttribute(reader, "name");
        card.lesson = boardAttribute(reader, "lesson");
        card.title = boardAttribute(reader, "title");
        card.duration = boardNumber(reader, "duration");
        if (card.duration <= 0)
            card.duration = 10;
        card.type = boardNumber(reader, "type");
        card.startTime = boardAttribute(reader, "startTime");
        card.endTime = boardAttribute(reader, "endTime");
        card.priority = boardNumber(reader, "priority");
        // A child element is an error that ends this file; the text up to it stays the card's.
        card.text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        cards.append(card);
    }
    return cards;
}

bool isTeacherCardCurrent(const TeacherCard &card, const QDateTime &now)
{
    const QDateTime start = boardTime(card.startTime);
    const QDateTime end = boardTime(card.endTime);
    // The end is required, the start optional: a card without a readable end is never current, one
    // without a readable start is current until its end.
    if (!end.isValid())
        return false;
    if (start.isValid() && now < start)
        return false;
    // Both limits are included: with an end of 09:00:00 the card still counts at exactly that
    // time, but not half a second later.
    return now <= end;
}

void loadCurrentTeacherItems(QList<TeacherCard> &cards)
{
    loadCurrentTeacherItems(cards, QDateTime::currentDateTime());
}

// Appends to the list without clearing it. A missing index leaves it unchanged, and a detail file
// that cannot be opened costs only its own cards.
void loadCurrentTeacherItems(QList<TeacherCard> &cards, const QDateTime &now)
{
    const QString folder = boardFolder();
    bool opened = false;
    const QByteArray index = readBoardFile(folder + QStringLiteral("/teacher.xml"), &opened);
    if (!opened)
        return;
    const QString imgs = folder + QStringLiteral("/imgs");
    for (const BoardEntry &entry : parseTeacherIndex(index)) {
        const QByteArray detail = readBoardFile(boardFilePath(imgs, entry.url), &opened);
        if (!opened)
            continue;
        for (TeacherCard card : parseTeacherCards(detail)) {
            if (!isTeacherCardCurrent(card, now))
                continue;
            QString why;
            const QString media = boardFilePath(imgs, card.photo, &why);
            // The player is never handed a path outside the board.
            if (media.isEmpty()) {
                qWarning().noquote()
                    << QStringLiteral("skip card, photo name refused (%1): %2").arg(why, card.photo);
                continue;
            }
            card.photo = media;
            cards.append(card);
        }
    }
}

QString boardFolder()
{
    return DataDir::instance()->path + QStringLiteral("/orvix");
}

QString boardTempFolder()
{
    return DataDir::instance()->path + QStringLiteral("/orvix_tmp");
}

QString boardFileName(const QString &url)
{
    // The segment is cut from the encoded path before decoding: an encoded "/" stays inside the
    // name, where it is seen and refused, rather than quietly naming another file.
    const QString path = QUrl(url).path(QUrl::FullyEncoded);
    return QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
}

QString boardFilePath(const QString &folder, const QString &url, QString *why)
{
    const QString name = boardFileName(url);
    if (name.contains(QLatin1Char('/'))) {
        if (why)
            *why = QStringLiteral("a \"/\" in name");
        return QString();
    }
    return pathInsideFolder(folder, name, why);
}

// Swaps by renaming, so the old board stays whole under "_old" until the new one is in place. True
// means the new board is in place, even if the old one could not be removed entirely.
bool replaceBoardFolder(const QString &board, const QString &fresh)
{
    QDir dir;
    const QString aside = board + QStringLiteral("_old");
    // Left over from an earlier swap: the board itself when it could not be put back, else the
    // remains of an old board that could not be removed.
    if (QFileInfo::exists(aside) && !QFileInfo::exists(board))
        dir.rename(aside, board);
    // The name must be free before the board is moved aside, as QDir::rename() does not replace an
    // existing folder.
    if (QFileInfo::exists(aside) && !QDir(aside).removeRecursively()) {
        qWarning().noquote() << QStringLiteral("can not remove ") + aside;
        return false;
    }
    const bool hadBoard = QFileInfo::exists(board);
    if (hadBoard && !dir.rename(board, aside)) {
        qWarning().noquote() << QStringLiteral("can not move aside ") + board;
        return false;
    }
    if (!dir.rename(fresh, board)) {
        qWarning().noquote() << QStringLiteral("can not move ") + fresh + QStringLiteral(" to ") + board;
        // If this fails too, the old board stays under "_old", and the next call moves it back
        // before anything is removed.
        if (hadBoard && !dir.rename(aside, board))
            qWarning().noquote() << QStringLiteral("can not put back ") + board;
        return false;
    }
    // The new board is in place; what is left of the old one goes at the next swap.
    if (hadBoard && !QDir(aside).removeRecursively())
        qWarning().noquote() << QStringLiteral("can not remove ") + aside;
    return true;
}
