#include "common/linereader.h"
#include "common/sessionbus.h"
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

#include <cstdio>

// The class board's full-screen video player: plays the file named by its last argument and
// tells the board how playback ended by its exit code (0 over, 1 again in three minutes, 2 not
// again during this break).
//
// Started with "--words" it is kept for the whole break: it takes words on its standard input,
// one per line ("play <path>", "close"), answers each file with "ended <code>" (the codes above)
// on its standard output, and waits without a window for the next. It ends with 0 on "close" and
// when its input closes.
int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(videoplayer);
    // No session bus launched for it where there is none (it would outlive the program).
    SessionBus::preventAutolaunch();
    QApplication app(argc, argv);
    // Only the end of playback or the viewer's choice ends the program.
    app.setQuitOnLastWindowClosed(false);
    // A termination signal ends playback like its end: the wall stops the player on the way out.
    Termination::quitOnSignals();
    // A logout or shutdown is followed, never refused.
    Termination::followSession();

    initScreenScaleRate(QGuiApplication::primaryScreen()->geometry().width());

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(dataDir))
        qWarning().noquote() << "cannot create" << dataDir;
    qInfo().noquote() << "data:" << dataDir;

    const VideoPlayerCommandLine commandLine(app.arguments());
    qInfo("exe: %s", qUtf8Printable(commandLine.programPath()));
    qInfo("vo: %s", qUtf8Printable(commandLine.rendererName()));

    const bool takesWords = commandLine.file() == QLatin1String("--words");
    const int input = takesWords ? LineReader::takeStandardInput() : -1;
    if (takesWords && input < 0) {
        std::perror("OrvixVideoPlayer: standard input");
        return 2;
    }

    VideoWall wall;
    wall.setRendererName(commandLine.rendererName());
    wall.initPlayer();
    LineReader reader(64 * 1024);
    if (takesWords) {
        wall.rest();
        QObject::connect(
            &wall, &VideoWall::finished, &app,
            [&wall](int code) {
                wall.rest();
                const QByteArray line = LineWords::line("ended", {QByteArray::number(code)});
                std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
        QObject::connect(&reader, &LineReader::lineReceived, &app, [&wall](const QByteArray &line) {
            const QList<QByteArray> words = LineWords::split(line);
            if (words.value(0) == "close") {
                QCoreApplication::exit(0);
            } else if (words.size() == 2 && words.first() == "play") {
                const QString file = LineWords::decode(words.last());
                qInfo("file: %s", qUtf8Printable(file));
                if (QFileInfo(file).isFile()) {
                    wall.playNext(file);
                } else {
                    qWarning("no such file: %s", qUtf8Printable(file));
                    std::fputs("ended 0\n", stdout);
                    std::fflush(stdout);
                }
            } else {
                qWarning("unknown word: %s", line.left(40).constData());
            }
        });
        QObject::connect(&reader, &LineReader::inputClosed, &app, [] { QCoreApplication::exit(0); });
        reader.watch(input);
    } else {
        // Queued: an end decided while the wall is set up still reaches the running event loop.
        QObject::connect(
            &wall, &VideoWall::finished, &app, [](int code) { QCoreApplication::exit(code); },
            Qt::QueuedConnection);
    }

    if (commandLine.hasFile() && !takesWords) {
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
