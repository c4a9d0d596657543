#pragma once

#include <QString>

// Where a file name taken from outside input (a server's text, a peer's request) lands inside
// the folder it belongs to: folder + "/" + name. Empty, with the reason in *why, when the name
// would leave the folder: empty, absolute, with a "." or ".." part, or reaching outside through a
// link already on the disk (the file itself being a link counts too). Names are refused, never
// rewritten, so a stored name stays equal to the text that carried it.
QString pathInsideFolder(const QString &folder, const QString &name, QString *why = nullptr);

// Whether canonicalPath is canonicalRoot itself or lies below it; both already canonical.
bool isInsideFolder(const QString &canonicalRoot, const QString &canonicalPath);
