// The student selector under the offscreen platform: from construction to the first paint of
// its grid for a class of 60 and of 200, and one filter change (a tap on "男", on and off in
// turn) to the next paint. Figures are printed, not checked.

#include "benchkit.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "roster/studentselector.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace BenchKit;

namespace {

struct Shown
{
    std::unique_ptr<QWidget> window;
    StudentSelector *selector = nullptr;
    QWidget *grid = nullptr;
};

Shown showSelector(PaintProbe &probe)
{
    Shown shown;
    shown.window = std::make_unique<QWidget>();
    shown.window->resize(1360, 680);
    shown.selector = new StudentSelector(FeatureServices::ofProgram(), {}, true, shown.window.get());
    shown.selector->setGeometry(shown.window->rect());
    shown.grid = shown.selector->findChild<QWidget *>(QStringLiteral("studentContent"));
    shown.grid->installEventFilter(&probe);
    shown.window->show();
    return shown;
}

void BM_BuildToFirstPaint(benchmark::State &state)
{
    StudentData::instance()->setStudents(makeClass(int(state.range(0))));
    for (auto _ : state) {
        PaintProbe probe;
        Shown shown = showSelector(probe);
        if (!waitForPaint(probe)) {
            state.SkipWithError("no paint");
            break;
        }
        state.PauseTiming();
        shown.window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_FilterChange(benchmark::State &state)
{
    StudentData::instance()->setStudents(makeClass(int(state.range(0))));
    PaintProbe probe;
    Shown shown = showSelector(probe);
    if (!waitForPaint(probe)) {
        state.SkipWithError("no first paint");
        return;
    }
    QPushButton *male = shown.selector->findChild<QPushButton *>(QStringLiteral("btnMale"));
    for (auto _ : state) {
        probe.painted = false;
        male->click();
        if (!waitForPaint(probe)) {
            state.SkipWithError("no paint after the filter");
            break;
        }
    }
}

void statistics(benchmark::internal::Benchmark *b)
{
    b->Arg(60)
        ->Arg(200)
        ->Repetitions(5)
        ->UseRealTime()
        ->ComputeStatistics(
            "max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_BuildToFirstPaint)->Apply(statistics);
BENCHMARK(BM_FilterChange)->Apply(statistics);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(answer);
    qInstallMessageHandler(silentMessages);
    TestEnv env(5);
    setScaleRates(96, 1920);
    Settings::instance()->setStudentDisplaySize(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
