#include "common/termination.h"
#include "videoplayer/screenscale.h"
#include "videoplayer/videoplayercommandline.h"
#include "videoplayer/videowall.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

// The class board's full-screen video player: plays the file named by its last argument and
// tells the board how playback ended by its exit code (0 over, 1 again in three minutes, 2 not
// again during this break).
int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(videoplayer);
    QApplication app(argc, argv);
    // Only the end of playback or the viewer's choice ends the program.
    app.setQuitOnLastWindowClosed(false);
    // A termination signal ends playback like its end: the wall stops the player on the way out.
    Termination::quitOnSignals();

    initScreenScaleRate(QGuiApplication::primaryScreen()->geometry().width());

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(dataDir))
        qWarning().noquote() << "cannot create" << dataDir;
    qInfo().noquote() << "data:" << dataDir;

    const VideoPlayerCommandLine commandLine(app.arguments());
    qInfo("exe: %s", qUtf8Printable(commandLine.programPath()));
    qInfo("vo: %s", qUtf8Printable(commandLine.rendererName()));

    VideoWall wall;
    // Queued: an end decided while the wall is set up still reaches the running event loop.
    QObject::connect(
        &wall, &VideoWall::finished, &app, [](int code) { QCoreApplication::exit(code); },
        Qt::QueuedConnection);
    wall.setRendererName(commandLine.rendererName());
    wall.initPlayer();

    if (commandLine.hasFile()) {
        const QString file = commandLine.file();
        qInfo("file: %s", qUtf8Printable(file));
        if (!QFileInfo(file).isFile()) {
            // Nothing to play: over at once, as after a file that cannot be played, rather than a
            // logo over the whole screen that nobody asked for.
            qWarning("no such file: %s", qUtf8Printable(file));
            return 0;
        }
        wall.playFile(file);
    }
    const int code = app.exec();
    // The player's teardown (mpv's end) is given a moment, not a say in whether the program ends.
    Termination::endWithin(3, code);
    return code;
}
