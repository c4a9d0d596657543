#pragma once

#include <QString>
#include <QStringList>

// Office documents written as the smallest OOXML packages that office programs open: a
// presentation of one title slide per entry, and a Word document of a title and paragraphs.
namespace Ooxml {

struct Slide
{
    QString title;
    QStringList lines;
};

bool writePresentation(const QString &path, const QList<Slide> &slides);
bool writeDocument(const QString &path, const QString &title, const QStringList &paragraphs);

} // namespace Ooxml
