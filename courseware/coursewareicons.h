#pragma once

#include <QString>

class CourseWare;

// The pictures by which the courseware browser shows a node: its type by the suffix of its name,
// and the download state of a file.
namespace CourseWareIcons {

// The picture of a file with this suffix (lower case, dot included, as CourseWare::suffix gives
// it); the unknown-type picture for a suffix not listed.
QString forSuffix(const QString &suffix);
// Folders (and the root) get the folder picture, files the picture of their suffix.
QString typeIcon(const CourseWare &node);
// A file's state: downloaded, downloading or missing; empty for folders, which have none.
QString stateIcon(const CourseWare &node);

} // namespace CourseWareIcons
