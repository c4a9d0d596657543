#pragma once

#include <QString>
#include <QStringList>

// What the player reads from its command line: the program's own path chooses the renderer
// (a copy named "OrvixVideoPlayer-gl" plays through GL), the last argument is the file.
class VideoPlayerCommandLine
{
public:
    explicit VideoPlayerCommandLine(const QStringList &arguments);

    // The program's path as started; empty when there are no arguments at all.
    QString programPath() const { return mProgramPath; }
    // Lower case; empty when the program's name carries no renderer.
    QString rendererName() const { return mRendererName; }
    // The last argument after the program's path; empty when there is none.
    QString file() const { return mFile; }
    bool hasFile() const { return !mFile.isEmpty(); }

    // The text after the last "-" (not the path's first character) up to the path's first ".",
    // or to the end when there is no "." or the first one comes before that "-"; lower-cased.
    // Without such a "-", empty.
    static QString rendererNameOf(const QString &programPath);

private:
    QString mProgramPath;
    QString mRendererName;
    QString mFile;
};
