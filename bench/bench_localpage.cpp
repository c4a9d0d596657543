// A local page's start: the page viewer program (which takes itself off the network, starts the
// web engine and shows the page) from the viewer's window being asked for to the page loaded, and
// the memory the viewer and its processes hold with the page shown (their anonymous resident
// memory, what the viewer's bound counts). Each run starts a fresh viewer; prints the medians.
//
// Usage: bench_localpage [runs]   (runs default 5; needs an X server: bash cmake/xvfbtest.sh
// 1920x1080 build/bench/bench_localpage)

#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("BENCH_DEBUG"))
        qInstallMessageHandler(quietMessages);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    LocalPageProcess::setProgram(QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/../app/LocalPageViewer"));
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("lesson.html"));
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"font: 40px sans-serif\">"
        "<h1>第三课 课堂练习</h1><p>下列哪个数是质数？</p></body></html>");
    file.close();

    QVector<double> startMs, memoryMib;
    for (int i = 0; i < runs; ++i) {
        QPointer<HtmlViewer> viewer = HtmlViewer::forPage(page, nullptr);
        QElapsedTimer timer;
        timer.start();
        viewer->loadUrl(page);
        viewer->show();
        if (!QTest::qWaitFor([&] { return viewer->isLoaded(); }, 60000) ||
            !viewer->pageProcess()->isRunning()) {
            std::fprintf(stderr, "run %d: the page did not load\n", i);
            return 1;
        }
        startMs << double(timer.nsecsElapsed()) / 1e6;
        // Once the page has drawn.
        QTest::qWait(1000);
        memoryMib << double(LocalPageProcess::treeMemory(viewer->pageProcess()->processId())) / (1 << 20);
        viewer->close();
        if (!QTest::qWaitFor([&] { return viewer.isNull(); }, 10000))
            return 1;
        QTest::qWait(500);
    }
    std::printf(
        "local page, viewer started to page loaded: median %.0f ms (min %.0f, max %.0f) over %d runs\n",
        median(startMs), *std::min_element(startMs.begin(), startMs.end()),
        *std::max_element(startMs.begin(), startMs.end()), runs);
    std::printf(
        "viewer and its processes with the page shown: median %.0f MiB anonymous resident (bound %lld MiB)\n",
        median(memoryMib), LocalPageProcess::memoryBound() >> 20);
    return 0;
}
