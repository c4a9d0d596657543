#pragma once

// A class board folder written for the board window's tests: teacher cards in one detail file
// with their pictures, and an honour roll of coloured pictures.
#include "courseware/boardfiles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QXmlStreamWriter>

namespace BoardFixture {

// A card current all day today; `photo` is the media's file name under imgs/.
inline TeacherCard card(const QString &name, const QString &photo, int duration = 1)
{
    TeacherCard c;
    c.name = name;
    c.lesson = name + QStringLiteral("的课");
    c.title = QStringLiteral("班主任");
    c.text = QStringLiteral("%1 的寄语").arg(name);
    c.photo = photo;
    c.duration = duration;
    c.startTime = QStringLiteral("20000101000000");
    c.endTime = QStringLiteral("20991231235959");
    return c;
}

inline bool savePicture(const QString &path, const QColor &color, const QSize &size = QSize(320, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), color.darker(160));
    painter.end();
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG");
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The teacher index with one detail file holding the cards. Pictures named *.png that do not
// exist yet are drawn; other media are left to the test.
inline bool writeCards(const QList<TeacherCard> &cards)
{
    const QString board = boardFolder();
    QByteArray detail;
    QXmlStreamWriter xml(&detail);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("cards"));
    int hue = 0;
    for (const TeacherCard &c : cards) {
        xml.writeStartElement(QStringLiteral("teacher"));
        xml.writeAttribute(QStringLiteral("name"), c.name);
        xml.writeAttribute(QStringLiteral("lesson"), c.lesson);
        xml.writeAttribute(QStringLiteral("title"), c.title);
        xml.writeAttribute(QStringLiteral("photo"), QStringLiteral("http://board.test/media/") + c.photo);
        xml.writeAttribute(QStringLiteral("duration"), QString::number(c.duration));
        xml.writeAttribute(QStringLiteral("startTime"), c.startTime);
        xml.writeAttribute(QStringLiteral("endTime"), c.endTime);
        xml.writeCharacters(c.text);
        xml.writeEndElement();
        const QString media = board + QStringLiteral("/imgs/") + c.photo;
        if (c.photo.endsWith(QLatin1String(".png")) && !QFile::exists(media) &&
            !savePicture(media, QColor::fromHsv((hue += 70) % 360, 120, 230)))
            return false;
    }
    xml.writeEndDocument();
    return writeBytes(board + QStringLiteral("/imgs/d1.xml"), detail) &&
           writeBytes(board + QStringLiteral("/teacher.xml"),
                      "<ts><teacher version=\"1\" url=\"http://board.test/d1.xml\"/></ts>");
}

// redflag.xml with one entry per caption and its picture r<n>.png under redflag/.
inline bool writeRedflags(const QStringList &captions)
{
    const QString board = boardFolder();
    QByteArray roll;
    QXmlStreamWriter xml(&roll);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("rs"));
    for (int i = 0; i < captions.size(); ++i) {
        const QString name = QStringLiteral("r%1.png").arg(i + 1);
        xml.writeStartElement(QStringLiteral("redflag"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(i + 1));
        xml.writeAttribute(QStringLiteral("type"), captions.at(i));
        xml.writeAttribute(QStringLiteral("url"), QStringLiteral("http://board.test/flags/") + name);
        xml.writeEndElement();
        if (!savePicture(board + QStringLiteral("/redflag/") + name, QColor::fromHsv(i * 30 % 360, 160, 220),
                         QSize(170, 190)))
            return false;
    }
    xml.writeEndDocument();
    return writeBytes(board + QStringLiteral("/redflag.xml"), roll);
}

inline void clearBoard()
{
    QDir(boardFolder()).removeRecursively();
}

} // namespace BoardFixture
