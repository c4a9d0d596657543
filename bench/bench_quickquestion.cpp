// The quick question with a class of 200 under the offscreen platform: from one answer report
// handed to the station link until the result window shows the new answered count (the ring
// repainted). Figures are printed, not checked.

#include "foundation/scale.h"
#include "quiz/tresultwindow.h"
#include "quiz/ttestprocessor.h"
#include "quiz/tteststartwindow.h"
#include "stationclass.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kClassSize = 200;

void quietQuickQuestion(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication exists, because its constructor picks the platform plugin from
    // this variable.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietQuickQuestion);
    TestEnv env(5);
    FakeStation station;
    setScaleRates(96, 1920);
    R2208Comunicator *link = StationClass::connect(env, station, kClassSize);
    QTextStream out(stdout);
    if (!link) {
        out << "bench_quickquestion: no station link\n";
        return 1;
    }

    auto *processor = new TTestProcessor(FeatureServices::ofProgram());
    processor->showWindows();
    // Read once before the start click; all the reports below carry this id.
    const int qid = link->currentQid();
    processor->startWindow()->startButton()->click();
    TResultWindow *window = processor->resultWindow();
    QCoreApplication::processEvents();

    QList<qint64> ns;
    for (int i = 0; i < kClassSize; ++i) {
        // Built before the clock starts, so that encoding the report is not part of the figure.
        const QByteArray report =
            FakeStation::answerReport(qid, 0, FakeStation::cardId(i), QStringLiteral("B"));
        // One more card answers per round, so the count shown must rise by exactly one: "1" for i
        // = 0, "200" for i = 199.
        const QString expected = QString::number(i + 1);
        QElapsedTimer t;
        t.start();
        link->on_RecvData(report);
        while (window->answeredLabel()->text() != expected)
            QCoreApplication::processEvents();
        // repaint() paints before it returns, which puts the painting inside the timed span;
        // update() would only queue it.
        window->repaint();
        ns << t.nsecsElapsed();
    }
    // Sorted for the median and the maximum: of 200 samples, index 100 is the upper of the two
    // middle ones.
    std::sort(ns.begin(), ns.end());
    qint64 sum = 0;
    for (qint64 v : ns)
        sum += v;
    // The mean is first cut to whole nanoseconds by the integer division, then turned into
    // microseconds.
    out << "report to shown count, class of " << kClassSize << ": mean " << sum / ns.size() / 1000.0
        << " us, median " << ns.at(ns.size() / 2) / 1000.0 << " us, max " << ns.last() / 1000.0 << " us\n";
    processor->startWindow()->close();
    StationClass::waitUntil([] { return false; }, 200);
    return 0;
}
