#include "common/linereader.h"
#include "common/sessionbus.h"
#include "common/termination.h"
#include "moxiren/commandreader.h"
#include "moxiren/moxirenplayer.h"
#include "moxiren/playerwindow.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>


// The media player that the main program starts for a pushed audio or video file: it plays its
// one argument and takes words on its standard input, one per line ("pause", "resume",
// "volume_up", "volume_down", "ff", "fb", "close"). It ends with 0 on "close", at the end of the
// file, when its input closes (the main program is gone) and when its window is closed; with 1
// when the file cannot be played; with 2 when it was started wrongly. What the player reports
// after a word goes to the standard output, a line each.
int main(int argc, char *argv[])
{
    // No session bus launched for it where there is none (it would outlive the program).
    SessionBus::preventAutolaunch();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Moxiren"));
    // Only the words, the file's end or the viewer end the program.
    app.setQuitOnLastWindowClosed(false);
    // A termination signal ends the program as "close" does.
    Termination::quitOnSignals();
    // A logout or shutdown is followed, never refused.
    Termination::followSession();

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2 || arguments.at(1).isEmpty()) {
        std::fprintf(stderr, "usage: Moxiren <media file>\n");
        return 2;
    }
    const QString file = arguments.at(1);
    const int input = LineReader::takeStandardInput();
    if (input < 0) {
        std::perror("Moxiren: standard input");
        return 2;
    }

    PlayerWindow window(QFileInfo(file).fileName());
    MoxirenPlayer player;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        player.setWindowId(window.videoWindowId());
        // mpv's own probing passes over GL drawn in software and ends in an output with a window
        // of its own: the GPU output, and plain X11 where there is no GPU.
        player.setVideoOutput(QStringLiteral("gpu,x11"));
    } else {
        // No screen to show on (the tests): decode and play into nothing.
        player.setVideoOutput(QStringLiteral("null"));
        player.setAudioOutput(QStringLiteral("null"));
    }

    QObject::connect(&player, &MoxirenPlayer::report, [](const QString &line) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    });
    QObject::connect(&player, &MoxirenPlayer::loaded, &window, [&window, &player](bool hasVideo) {
        window.setProgress(player.isPaused(), player.position(), player.duration());
        if (hasVideo)
            window.showVideo();
        else
            window.showAudio();
    });
    QObject::connect(&player, &MoxirenPlayer::progress, &window, [&window, &player] {
        window.setProgress(player.isPaused(), player.position(), player.duration());
    });
    QObject::connect(&player, &MoxirenPlayer::ended, &app, [](int code) { QCoreApplication::exit(code); });
    QObject::connect(&window, &PlayerWindow::closeRequested, &app, [] { QCoreApplication::exit(0); });

    CommandReader reader;
    QObject::connect(&reader, &CommandReader::wordReceived, &player, [&player](PlayerWord word) {
        if (word == PlayerWord::Close)
            QCoreApplication::exit(0);
        else
            player.handle(word);
    });
    QObject::connect(&reader, &CommandReader::inputClosed, &app, [] { QCoreApplication::exit(0); });

    if (!player.start(file))
        return 1;
    reader.watch(input);
    const int code = app.exec();
    // The player's teardown (mpv's end) is given a moment, not a say in whether the program ends.
    Termination::endWithin(3, code);
    return code;
}
