#pragma once

#include <QString>

// Whether a file may be handed to the desktop's opener. Files come from phones and from the
// school's platform, and the desktop picks a program by the file's type: a script, an archive of
// Java classes or a package would be run or installed rather than shown. So only documents and
// media go: images, audio, video, PDF, office documents (OpenXML, OpenDocument, the older
// Office formats, RTF), plain text and web pages. The type is judged twice, by the contents
// alone and as the desktop sees it (name and contents), and both must be such a type; a file
// with an execute permission never goes. Anything else is refused, and *why says why for the
// log. A path that does not exist, or a folder, is refused too.
namespace OpenableFile {

bool isOpenable(const QString &path, QString *why = nullptr);

// The same judgement on the two type names (for the README's list and the tests).
bool isOpenableType(const QString &contentType, const QString &desktopType);

} // namespace OpenableFile
