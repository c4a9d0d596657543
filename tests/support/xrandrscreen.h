#pragma once

// The test X server's one screen, resized with xrandr as when a projector takes over or a laptop's
// lid closes: the modes the tests use are added to the server's output on first use, and a
// change returns once Qt reports the new size.
#include <QRect>
#include <QString>

class QWidget;

class XrandrScreen
{
public:
    // Finds xrandr and the connected output; false (with why()) where the server cannot be resized
    // to 1920 x 1080 or xrandr is missing.
    bool open();
    QString why() const { return mWhy; }
    bool missingTool() const { return mMissingTool; }

    // Sets the screen to `size` (1920x1080, 1280x720 or 1024x768) and waits until Qt has it.
    bool setSize(const QSize &size);

    // The window's rectangle on the root window as the X server has it (xwininfo).
    static QRect xGeometry(const QWidget *w);

private:
    bool addMode(const QString &name, const QString &query);

    QString mXrandr;
    QString mOutput;
    QString mWhy;
    bool mMissingTool = false;
};
