#pragma once

#include <QString>

#include <functional>

class PlatMgr;
class FileOperator;

// Which operator shows a path that the phone plays, and the making of it. The choice looks at the
// lower-cased suffix of the path taken as a file name (the text after its last dot); the rows are
// tried in the order of `Kind` and the first match wins, so an address ending in ".pptx" or ".mp4"
// gets the presentation or media operator, and only an address without a listed suffix (or ending
// in ".html"/".htm") gets the web page operator. The address test is case-sensitive: "HTTPS://"
// falls through to the shell.
//
// Every kind is made through one creator; start-up code or a test may put its own in the place of
// a kind's built-in one. All of it runs in the GUI thread.
class FileOperatorFactory
{
public:
    enum class Kind {
        Presentation,
        Document,
        Image,
        Media,
        WebPage,
        Pdf,
        Shell,
    };

    // Makes the operator for one path, without a Qt parent: its caller owns it.
    using Creator = std::function<FileOperator *(const QString &path)>;

    // By the name's suffix; a file that is a web page by its contents is a WebPage whatever its
    // name.
    static Kind kindFor(const QString &path);
    // The lower-cased text after the last dot of the path's last component; empty without one.
    static QString suffixOf(const QString &path);
    static bool isPresentationSuffix(const QString &lowerSuffix);
    // "Presentation", "WebPage", ...: how the log and the tests name a kind.
    static QString kindName(Kind kind);

    // The operator that `kind` calls for, made by its creator; a web page of the school platform
    // opens with the session `platform` holds (none when null).
    static FileOperator *create(Kind kind, const QString &path, const PlatMgr *platform);
    // Puts `creator` in the place of the kind's built-in one; an empty function restores it.
    static void setCreator(Kind kind, Creator creator);
    // Every kind back to its built-in creator.
    static void resetCreators();
};
