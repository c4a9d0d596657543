#pragma once

#include <QString>

// Whether a file may be handed to the desktop's opener. Files come from phones and from the
// school's platform, and the desktop picks a program by the file's type: a script, an archive of
// Java classes or a package would be run or installed rather than shown. So only documents and
// media go: images, audio, video, PDF, office documents (OpenXML, OpenDocument, the older
// Office formats, RTF) and plain text. The type is judged twice, by the contents alone and as the
// desktop sees it (name and contents): both must be such a type and agree with each other (or
// both be documents proper: PDF, office documents, RTF, plain text, and then the file is shown
// as what its contents are, see nameForContents()), and a
// zip container must be the office document its name says (an OpenXML package with its content
// types, an OpenDocument with its type entry, no Java manifest or classes). Web pages and SVG
// pictures never go, whatever their name: the desktop shows them in a browser that runs their
// scripts. A file with an execute permission never goes. Anything else is refused, and *why says
// why for the log. A path that does not exist, or a folder, is refused too.
namespace OpenableFile {

bool isOpenable(const QString &path, QString *why = nullptr);

// The same judgement on the two type names (for the README's list and the tests); the inside of
// a zip container is not looked at.
bool isOpenableType(const QString &contentType, const QString &desktopType);

// The name the file is handed to the desktop under: its own, or for a document under another
// document's name (an RTF letter named .doc), its name with the suffix of what its contents are,
// so that it opens as that.
QString nameForContents(const QString &path);

// Whether the file is a web page by its contents or by its name: shown only in the program's
// own confined page viewer.
bool isPage(const QString &path);
// Whether a page's contents are text (HTML, or any text the viewer shows as it is): a document or
// archive under a page's name would be shown as a screenful of garbled characters. *why says why
// not.
bool isPageText(const QString &path, QString *why = nullptr);

// Whether the file is audio or video by its contents and by its name (a playlist, an edit list or
// any other text that names further files or addresses is not).
bool isPlayableMedia(const QString &path, QString *why = nullptr);

} // namespace OpenableFile
