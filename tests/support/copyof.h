#pragma once

#include "courseware/fileoperator.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

// Whether `copy` is the program's own copy of `path`, as files are handed on: a file of the same
// name and contents in the data directory's folder of copies, not the file itself.
inline bool isCopyOf(const QString &copy, const QString &path)
{
    QFile a(copy), b(path);
    return copy.startsWith(FileOperator::copiesFolder() + QLatin1Char('/')) &&
           QFileInfo(copy).fileName() == QFileInfo(path).fileName() && a.open(QIODevice::ReadOnly) &&
           b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}
