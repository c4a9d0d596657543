// Small hostile files shown as the program shows them, under the offscreen platform: for each,
// the longest gap of the event loop while it is read and shown (or refused), the peak resident
// memory it adds to the process, and what the window ends with. Then a PDF whose one page the
// renderer would take a minute over (a 60000 x 60000 JBIG2 picture of junk): the longest gap
// while it renders and the time from asking the program to quit to the window, its renderer and
// the event loop being gone; the same for an SVG picture that is drawn. The files are made here; each runs in
// a process of its own so that the peaks do not mix. Figures are printed, not checked.
//
// bench_hostilefiles

#include "courseware/imageviewer.h"
#include "courseware/imagewidget.h"
#include "courseware/pdfviewer.h"
#include "foundation/pixmapcache.h"
#include "foundation/scaledimage.h"
#include "hostilepictures.h"
#include "platform/childviewer.h"
#include "platform/childviewerloader.h"
#include "samplepdf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "procstatus.h"

#include <cstdio>
#include <functional>

namespace {

void silentMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

struct Sample
{
    const char *name;
    const char *fileName;
    std::function<QByteArray()> make;
};

QList<Sample> samples()
{
    using namespace HostilePictures;
    return {
        {"gif, 1x1 frame on a 9000x9000 screen", "a.gif", [] { return gifScreen(9000, 9000); }},
        {"gif, 1x1 frame on a 16383x16383 screen", "a.gif", [] { return gifScreen(16383, 16383); }},
        {"svg, one path dashed at 0.5, one use", "a.svg", [] { return svgDashed(0.5, 1); }},
        {"svg, one path dashed at 0.5, 10 uses", "a.svg", [] { return svgDashed(0.5, 10); }},
        {"svg, 1000 uses of 1000 shapes", "a.svg", [] { return svgFanOut(1000, 1000); }},
        {"svg, 91 embedded 4000x4000 pngs", "a.svg", [] { return svgEmbedded(91, 4000); }},
        {"jpeg, progressive, 20000 scans", "a.jpg", [] { return jpegScans(20000); }},
        {"png, 16-bit rgba interlaced 8000x8000", "a.png", [] { return deepPng(8000, 8000, true); }},
        {"tiff, 16-bit 6000x6000", "a.tif", [] { return tiff(6000, 6000, 16); }},
        {"ico, png of 2147483647 x 2147483647", "a.ico",
         [] { return iconClaiming(2147483647u, 2147483647u); }},
        {"png, 64x64 with 100 zTXt chunks of 7.9 MB text", "a.png",
         [] { return pngTextChunks(100, "zTXt"); }},
        {"png, 64x64 with 150 zTXt chunks of 7.9 MB text", "a.png",
         [] { return pngTextChunks(150, "zTXt"); }},
        {"svg, one path of 20000 segments", "a.svg", [] { return svgLongPath(20000); }},
        {"svg, 120 turned pictures over 1000x1000", "a.svg",
         [] { return svgTurnedPictures(120, 100, 1000); }},
        {"png, real 6000x6000 (control)", "big.png", [] { return QByteArray(); }},
    };
}

// The longest time between two turns of the event loop while it runs.
class GapMeter : public QObject
{
public:
    GapMeter()
    {
        mLast.start();
        mTimer.setInterval(1);
        QObject::connect(&mTimer, &QTimer::timeout, this,
                         [this] { mLongest = qMax(mLongest, mLast.restart()); });
        mTimer.start();
    }
    qint64 longest() const { return mLongest; }
    // Counts a stretch spent outside the event loop (a call made from it).
    void count(qint64 ms) { mLongest = qMax(mLongest, ms); }

private:
    QElapsedTimer mLast;
    QTimer mTimer;
    qint64 mLongest = 0;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void resetPeak()
{
    // Linux: writing 5 here resets the peak resident memory to the present one.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One picture, in a viewer and through the picture cache.
int showPicture(int index, bool cache)
{
    const Sample sample = samples().at(index);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(sample.fileName));
    const QByteArray bytes = sample.make();
    if (bytes.isEmpty()) {
        if (!LargePng::write(path, 6000, 6000))
            return 2;
    } else if (!writeFile(path, bytes)) {
        return 2;
    }
    ImageViewer viewer;
    viewer.resize(1920, 1080);
    viewer.show();
    QCoreApplication::processEvents();
    resetPeak();
    const qint64 before = statusKib("VmRSS:");
    GapMeter gaps;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    QString outcome;
    if (cache) {
        QElapsedTimer call;
        call.start();
        PixmapCache::instance()->get(path, QStringLiteral(":/images/badge_default.png"));
        gaps.count(call.elapsed());
        while (PixmapCache::instance()->isPending(path) && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QPixmap *p = PixmapCache::instance()->get(path, QString());
        outcome = p ? QStringLiteral("%1x%2").arg(p->width()).arg(p->height()) : QStringLiteral("refused");
        done = true;
    } else {
        QElapsedTimer call;
        call.start();
        viewer.loadImage(path);
        gaps.count(call.elapsed());
        ImageWidget *canvas = viewer.imageWidget();
        while (clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!canvas->pixmap().isNull() || !canvas->message().isEmpty()) {
                done = true;
                outcome = canvas->pixmap().isNull() ? canvas->message()
                                                    : QStringLiteral("%1x%2")
                                                          .arg(canvas->pixmap().width())
                                                          .arg(canvas->pixmap().height());
                break;
            }
        }
    }
    std::printf("%lld %lld %lld %s\n", gaps.longest(), (statusKib("VmHWM:") - before) / 1024, clock.elapsed(),
                done ? qPrintable(outcome) : "not done");
    return 0;
}

// The JBIG2 page: gaps while it renders, then the time to quit.
int quitWithPdf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("junk.pdf"));
    if (!SamplePdf::writeSlowPage(path))
        return 2;
    ChildViewerLoader::setPluginDirectory(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/../app/plugins"));
    auto *viewer = new PDFViewer;
    viewer->resize(1920, 1080);
    viewer->show();
    GapMeter gaps;
    QElapsedTimer call;
    call.start();
    viewer->openFile(path);
    gaps.count(call.elapsed());
    QPointer<PDFViewer> alive(viewer);
    QElapsedTimer clock;
    clock.start();
    // Two seconds into the render, the program is asked to quit.
    while (clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const bool rendering = viewer->pageView() && viewer->pageView()->property("rendering").toBool();
    QElapsedTimer quitting;
    quitting.start();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    // What the program's end does with its windows.
    delete alive.data();
    const qint64 quitMs = quitting.elapsed();
    std::printf("%lld %lld %s\n", gaps.longest(), quitMs, rendering ? "rendering" : "idle");
    return 0;
}

// The SVG picture of 120 turned pictures drawn over 1000x1000, within the drawing bound: the program is asked
// to quit `delayMs` into showing it; the time from then to the application object being gone (the picture
// pool is its child, and waits for what runs on it).
int quitDuringSvg(QApplication *app, int delayMs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.svg"));
    if (!writeFile(path, HostilePictures::svgTurnedPictures(120, 100, 1000)))
        return 2;
    auto *viewer = new ImageViewer;
    viewer->resize(1920, 1080);
    viewer->show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    viewer->loadImage(path);
    while (clock.elapsed() < delayMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ImageWidget *canvas = viewer->imageWidget();
    const bool reading = canvas->pixmap().isNull() && canvas->message().isEmpty();
    QElapsedTimer quitting;
    quitting.start();
    QTimer::singleShot(0, app, &QCoreApplication::quit);
    QApplication::exec();
    delete viewer;
    delete app;
    std::printf("%lld %s\n", quitting.elapsed(), reading ? "reading" : "shown");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && QByteArray(argv[1]) == "one") {
        QApplication app(argc, argv);
        qInstallMessageHandler(silentMessages);
        return showPicture(QByteArray(argv[2]).toInt(), argc >= 4 && QByteArray(argv[3]) == "cache");
    }
    if (argc >= 2 && QByteArray(argv[1]) == "pdf") {
        QApplication app(argc, argv);
        qInstallMessageHandler(silentMessages);
        return quitWithPdf();
    }
    if (argc >= 3 && QByteArray(argv[1]) == "svgquit") {
        auto *app = new QApplication(argc, argv);
        qInstallMessageHandler(silentMessages);
        return quitDuringSvg(app, QByteArray(argv[2]).toInt());
    }
    QCoreApplication app(argc, argv);
    const auto run = [&](const QStringList &args) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), args);
        if (!child.waitForFinished(300000))
            return QByteArray("timed out");
        return child.readAllStandardOutput().trimmed();
    };
    std::printf("Hostile pictures (bound: %lld MB for all decodes together, %d ms a decode)\n",
                ScaledImage::kMaxDecodeBytes >> 20, ScaledImage::kMaxDecodeMs);
    std::printf("%-44s %-6s %8s %9s %8s  %s\n", "file", "via", "gap ms", "peak MB", "time ms", "shows");
    for (int i = 0; i < samples().size(); ++i) {
        for (const char *via : {"viewer", "cache"}) {
            const QList<QByteArray> out =
                run({QStringLiteral("one"), QString::number(i), QLatin1String(via)}).split(' ');
            std::printf("%-44s %-6s %8s %9s %8s  %s\n", samples().at(i).name, via, out.value(0).constData(),
                        out.value(1).constData(), out.value(2).constData(), out.mid(3).join(' ').constData());
        }
    }
    const QList<QByteArray> pdf = run({QStringLiteral("pdf")}).split(' ');
    std::printf("\nPDF, one A4 page of a 60000x60000 JBIG2 picture of junk:\n"
                "  longest event-loop gap while it renders: %s ms\n"
                "  quit asked 2 s into the render (%s): window, renderer and event loop gone in %s ms\n",
                pdf.value(0).constData(), pdf.value(2).constData(), pdf.value(1).constData());
    std::printf("\nSVG of 120 turned pictures drawn over 1000x1000, within the drawing bound:\n");
    for (int delay : {150, 300, 450}) {
        const QList<QByteArray> quit = run({QStringLiteral("svgquit"), QString::number(delay)}).split(' ');
        std::printf("  quit asked %d ms into its reading (%s): application gone in %s ms\n", delay,
                    quit.value(1).constData(), quit.value(0).constData());
    }
    return 0;
}
