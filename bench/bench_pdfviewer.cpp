// The PDF viewer on documents of 10 and 500 pages written with QPdfWriter, in a 1920 x 1080
// window under the offscreen platform: time from creating the window to the first page drawn
// (loading the renderer plugin included, as for the first PDF of a run), time of a page turn
// to a page not drawn before and back to one in the cache, and the peak resident memory that
// opening and paging through the document adds to the process. Each measurement runs in a
// process of its own, so that the plugin is loaded afresh and the peaks do not mix.
// Figures are printed, not checked.
//
// bench_pdfviewer [runs per document, default 5]

#include "courseware/pdfviewer.h"
#include "platform/childviewer.h"
#include "platform/childviewerloader.h"
#include "samplepdf.h"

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

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

bool waitForCanvas(const PDFViewer &viewer, int page)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        QWidget *canvas = viewer.findChild<QWidget *>(QStringLiteral("page_canvas"));
        if (canvas && canvas->isVisible() && viewer.pageView()->getCurPageNum() == page)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}

// One document in this process: prints "first turn back hwm" (ms, ms, ms, KiB added).
int measure(const QString &path)
{
    const qint64 baseKib = statusKib("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    PDFViewer viewer;
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.resize(1920, 1080);
    viewer.openFile(path);
    viewer.show();
    if (!viewer.pageView() || !waitForCanvas(viewer, 0))
        return 1;
    QCoreApplication::processEvents();
    const double firstMs = clock.nsecsElapsed() / 1e6;

    // Twenty turns to pages not drawn yet, each until its page is painted.
    QVector<double> turns;
    for (int i = 0; i < 20 && viewer.pageView()->getCurPageNum() + 1 < viewer.pageView()->getPageCount();
         ++i) {
        clock.restart();
        viewer.NextPage();
        QCoreApplication::processEvents();
        turns << clock.nsecsElapsed() / 1e6;
    }
    // And back through pages the cache still holds.
    QVector<double> backs;
    for (int i = 0; i < 4; ++i) {
        clock.restart();
        viewer.PreviousPage();
        QCoreApplication::processEvents();
        backs << clock.nsecsElapsed() / 1e6;
    }
    const qint64 peakKib = statusKib("VmHWM:");
    std::printf("%.2f %.2f %.2f %lld\n", firstMs, median(turns), median(backs),
                static_cast<long long>(peakKib - baseKib));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(silentMessages);
    Q_INIT_RESOURCE(answer);
    ChildViewerLoader::setPluginDirectory(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/../app/plugins"));

    const QStringList args = app.arguments();
    if (args.size() > 2 && args.at(1) == QLatin1String("--measure"))
        return measure(args.at(2));

    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    QTemporaryDir dir;
    std::printf("%-10s %14s %14s %14s %14s %14s\n", "document", "first page ms", "worst ms", "new page ms",
                "cached page ms", "peak +MiB");
    for (int pages : {10, 500}) {
        const QString path = dir.filePath(QStringLiteral("%1.pdf").arg(pages));
        if (!SamplePdf::write(path, pages)) {
            std::printf("%d pages: cannot write the document\n", pages);
            return 1;
        }
        QVector<double> firsts, turns, backs, peaks;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), path});
            if (!child.waitForFinished(120000) || child.exitCode() != 0) {
                std::printf("%d pages: the measuring process failed\n", pages);
                return 1;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != 4)
                return 1;
            firsts << figures.at(0).toDouble();
            turns << figures.at(1).toDouble();
            backs << figures.at(2).toDouble();
            peaks << figures.at(3).toDouble() / 1024.0;
        }
        std::printf("%-10s %14.1f %14.1f %14.1f %14.2f %14.1f\n",
                    qPrintable(QStringLiteral("%1 pages").arg(pages)), median(firsts),
                    *std::max_element(firsts.begin(), firsts.end()), median(turns), median(backs),
                    *std::max_element(peaks.begin(), peaks.end()));
        std::printf("%-10s (file of %lld KiB)\n", "", static_cast<long long>(QFile(path).size() / 1024));
    }
    return 0;
}
