// The picture viewer on a 12000 x 12000 PNG (made here, a row at a time, as a teacher's phone
// could send it), in a 1920 x 1080 window under the offscreen platform: time from loadImage to
// the picture on the canvas, and the peak resident memory that showing it adds to the process.
// Each run is a process of its own, so that the peaks do not mix. Figures are printed, not
// checked.
//
// bench_imageviewer [runs, default 3]

#include "courseware/imageviewer.h"
#include "courseware/imagewidget.h"
#include "largepng.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "procstatus.h"

#include <algorithm>
#include <cstdio>

namespace {

void silentMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// One picture in this process: prints "ms KiB" (time to the picture on the canvas, peak added).
int measure(const QString &path)
{
    ImageViewer viewer;
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.resize(1920, 1080);
    viewer.show();
    QCoreApplication::processEvents();
    const qint64 baseKib = statusKib("VmHWM:");
    QElapsedTimer clock;
    clock.start();
    viewer.loadImage(path);
    while (viewer.imageWidget()->pixmap().isNull() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (viewer.imageWidget()->pixmap().isNull())
        return 1;
    viewer.imageWidget()->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    std::printf("%.1f %lld\n", ms, statusKib("VmHWM:") - baseKib);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--one") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        qInstallMessageHandler(silentMessages);
        return measure(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.png"));
    if (!LargePng::write(path, 12000, 12000)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("12000 x 12000 PNG, %lld KB, %d runs (goal: under 1000 ms, under 150 MB added)\n",
                QFile(path).size() / 1024, runs);
    QVector<double> times;
    QVector<qint64> peaks;
    for (int i = 0; i < runs; ++i) {
        QProcess one;
        one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), path});
        if (!one.waitForFinished(120000) || one.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        const QList<QByteArray> figures = one.readAllStandardOutput().trimmed().split(' ');
        times << figures.value(0).toDouble();
        peaks << figures.value(1).toLongLong();
        std::printf("  run %d: %.1f ms, +%lld MB peak\n", i + 1, times.last(), peaks.last() / 1024);
    }
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    std::printf("median: %.1f ms to the picture on the canvas, +%lld MB peak resident memory\n",
                times.at(times.size() / 2), peaks.at(peaks.size() / 2) / 1024);
    return 0;
}
