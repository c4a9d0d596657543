#include "videoplayer/videoplayercommandline.h"

VideoPlayerCommandLine::VideoPlayerCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return;
    mProgramPath = arguments.first();
    mRendererName = rendererNameOf(mProgramPath);
    if (arguments.size() >= 2)
        mFile = arguments.last();
}

QString VideoPlayerCommandLine::rendererNameOf(const QString &programPath)
{
    const int dash = programPath.lastIndexOf(QLatin1Char('-'));
    if (dash < 1)
        return QString();
    // The first "." of the whole path: a "." in a folder name ahead of the "-" lets the name
    // run to the end of the path, and such a name chooses no renderer.
    const int dot = programPath.indexOf(QLatin1Char('.'));
    const int length = (dot < 0 || dot < dash) ? -1 : dot - dash - 1;
    return programPath.mid(dash + 1, length).toLower();
}
