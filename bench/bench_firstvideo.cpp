// The first video of a run: the video engine is loaded by it (not at start-up), so its wait is
// the engine load plus the first frame. Each measurement is a fresh process, since a process
// loads the engine once; the program runs itself that many times and prints the medians.
//
// Usage: bench_firstvideo [runs]   (runs default 9; under QT_QPA_PLATFORM=offscreen mpv plays to
// its null outputs, under an X server into the widget's window; BENCH_DEBUG=1 shows the player's log)

#include "common/mpvlibrary.h"
#include "common/mpvplayer.h"
#include "foundation/videowidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

bool makeClip(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=1280x720:rate=25:duration=3"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

// Milliseconds from play() to the first frame on screen; -1 when none came within 20 s.
double firstFrame(VideoWidget &widget, const QString &clip)
{
    QElapsedTimer timer;
    timer.start();
    widget.play(clip);
    if (!widget.player() || !widget.player()->isValid())
        return -1;
    QEventLoop loop;
    bool shown = false;
    QObject::connect(widget.player(), &MpvPlayer::firstFrameShown, &loop, [&] {
        shown = true;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return shown ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

// One measurement in this process: engine load, first video, a later video.
int measureOnce(const QString &clip)
{
    if (!qEnvironmentVariableIsSet("BENCH_DEBUG"))
        qInstallMessageHandler(quietMessages);
    VideoWidget first;
    first.resize(640, 360);
    first.show();
    QElapsedTimer load;
    load.start();
    const bool loaded = MpvLibrary::instance()->isValid();
    const double loadMs = double(load.nsecsElapsed()) / 1e6;
    // The engine is loaded now; play() on this widget adds player set-up and the first frame.
    const double firstMs = firstFrame(first, clip);
    // The same file again: what any later video waits for once the engine is there.
    const double secondMs = firstFrame(first, clip);
    if (!loaded || firstMs < 0 || secondMs < 0) {
        std::fprintf(stderr, "no video: engine %d, first %.0f, second %.0f\n", loaded, firstMs, secondMs);
        return 1;
    }
    std::printf("%.2f %.2f %.2f\n", loadMs, firstMs, secondMs);
    return 0;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display (scripts/bench.sh on a server) mpv plays to its null outputs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--once"))
        return measureOnce(args.at(2));

    const int runs = args.size() > 1 ? args.at(1).toInt() : 9;
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    if (!makeClip(clip)) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    QVector<double> load, total, second;
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once"), clip});
        if (!run.waitForFinished(60000) || run.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", i);
            return 1;
        }
        const QStringList f = QString::fromLatin1(run.readAllStandardOutput()).simplified().split(' ');
        if (f.size() != 3)
            return 1;
        load << f.at(0).toDouble();
        total << f.at(0).toDouble() + f.at(1).toDouble();
        second << f.at(2).toDouble();
    }
    std::printf("first video (%s, median of %d runs)\n", qPrintable(QGuiApplication::platformName()), runs);
    std::printf("  engine load (libmpv and its libraries)   %8.1f ms\n", median(load));
    std::printf("  engine load plus first frame              %8.1f ms\n", median(total));
    std::printf("  a later video's first frame (for scale)   %8.1f ms\n", median(second));
    return 0;
}
