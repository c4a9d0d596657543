// The single-choice result window under the offscreen platform, for a class of 200: built,
// filled with 200 answers and switched to its result view until the answer chart has painted;
// and one answered count during a question until the ring has repainted. Figures are printed,
// not checked.

#include "benchkit.h"
#include "foundation/colorprogressbar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/histogramwidget.h"
#include "quiz/tchoiceresultwindow.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace BenchKit;

namespace {

constexpr int kClassSize = 200;

// Student ids run from 20000 up, the same range answersOf() uses, so answer i belongs to student
// i.
QList<Student> classOf(int size)
{
    QList<Student> students;
    for (int i = 0; i < size; ++i) {
        Student s;
        s.sid = 20000 + i;
        s.empName = QStringLiteral("学生%1").arg(i + 1);
        students << s;
    }
    return students;
}

// Made without randomness, so every run measures the same data. Choices cycle A to F: of 200
// answers, A and B get 34 each, C to F 33 each. Times stay within 300 to 60299; i = 8 gives 300 +
// 63352 % 60000 = 3652.
QList<AnswerEntry> answersOf(int size)
{
    QList<AnswerEntry> answers;
    for (int i = 0; i < size; ++i) {
        AnswerEntry e;
        e.sid = 20000 + i;
        e.sidText = QStringLiteral("%1").arg(0xA000 + i, 0, 16);
        e.answer = QString(QLatin1Char(char('A' + i % 6)));
        e.answerTime = 300 + (i * 7919) % 60000;
        answers << e;
    }
    return answers;
}

void BM_BuildFillShowResult(benchmark::State &state)
{
    const QList<AnswerEntry> answers = answersOf(kClassSize);
    for (auto _ : state) {
        PaintProbe watch;
        auto *window = new TChoiceResultWindow(*StudentData::instance());
        // The window is deleted by hand below; closing must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Installed before the window is filled and switched, so the chart's first paint cannot be
        // missed.
        window->answerChart()->installEventFilter(&watch);
        window->setStudentCount(kClassSize);
        window->setAnswers(answers);
        window->showResultView();
        if (!waitForPaint(watch)) {
            state.SkipWithError("no paint of the answer chart");
            break;
        }
        // Teardown stays out of the measured time. Objects left to deleteLater() are destroyed
        // here too, or they would pile up and burden later iterations.
        state.PauseTiming();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_SetAnsweredCount(benchmark::State &state)
{
    auto window = std::make_unique<TChoiceResultWindow>(*StudentData::instance());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setStudentCount(kClassSize);
    PaintProbe watch;
    window->ring()->installEventFilter(&watch);
    // The first paint happens before the loop, so its cost does not land in the first iteration.
    waitForPaint(watch);
    int n = 0;
    for (auto _ : state) {
        // Cleared before the change, or the previous iteration's paint would end the wait at once.
        watch.painted = false;
        // Counts run 1 to 200, then 0, and round again: neighbouring values always differ, so each
        // call brings a new count.
        window->setAnsweredCount(n = (n + 1) % (kClassSize + 1));
        if (!waitForPaint(watch)) {
            state.SkipWithError("no paint of the ring");
            break;
        }
    }
}

// The call alone, without waiting for the repaint it schedules.
void BM_SetAnsweredCountCall(benchmark::State &state)
{
    auto window = std::make_unique<TChoiceResultWindow>(*StudentData::instance());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setStudentCount(kClassSize);
    int n = 0;
    for (auto _ : state)
        window->setAnsweredCount(n = (n + 1) % (kClassSize + 1));
    // Events the calls left queued are handled after the timed loop, while the window still
    // exists.
    QCoreApplication::processEvents();
}

void repeated(benchmark::internal::Benchmark *b, benchmark::TimeUnit unit)
{
    // Wall time is reported, since CPU time would leave out any sleep while waiting for a paint.
    // Only the aggregates over five repetitions are printed, with the slowest added.
    b->Repetitions(5)
        ->UseRealTime()
        ->ComputeStatistics(
            "max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true)
        ->Unit(unit);
}

} // namespace

BENCHMARK(BM_BuildFillShowResult)->Apply([](benchmark::internal::Benchmark *b) {
    repeated(b, benchmark::kMillisecond);
});
BENCHMARK(BM_SetAnsweredCount)->Apply([](benchmark::internal::Benchmark *b) {
    repeated(b, benchmark::kMicrosecond);
});
BENCHMARK(BM_SetAnsweredCountCall)->Apply([](benchmark::internal::Benchmark *b) {
    repeated(b, benchmark::kMicrosecond);
});

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(answer);
    qInstallMessageHandler(silentMessages);
    TestEnv env(5);
    setScaleRates(96, 1920);
    // The roster must be in place before the benchmarks run, as their windows are built on this
    // instance.
    StudentData::instance()->setStudents(classOf(kClassSize));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
