#pragma once

#include <QRunnable>
#include <QString>

// Opens one downloaded courseware file with the program the desktop associates with its type, on
// a thread of the global pool, so a slow start never holds up the browser. An opener that reports
// a failure shows a toast. It keeps its own copy
// of the path and touches no tree node: the node may go while the start is still running. The
// pool deletes it after it ran.
class CourseWareRun : public QRunnable
{
public:
    explicit CourseWareRun(const QString &path);

    void run() override;

    // The browser's way to open a file (GUI thread): a web page (by contents or name) opens in a
    // confined page viewer of the program's own; a file that is no document or media for the
    // desktop (a binary, a script, a desktop launcher) is refused and logged, since it came from
    // outside; any other is handed to a new runner on the global pool. False when refused.
    static bool start(const QString &path);
    // The toast shown when the desktop cannot open the file (no program for its type, a damaged
    // file the opener rejects).
    static QString cannotOpenText();

private:
    const QString mPath;
    // Where the copy that the desktop gets is made.
    const QString mCopiesFolder;
};
