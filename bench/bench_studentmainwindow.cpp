// The badge roster under the offscreen platform, logged in to the fake platform on loopback: from
// the construction of the window to its first paint (grid and bottom bar both painted) for a
// class of 60 and of 200. The badge-data requests of the opening go out as in the program; their
// answers are not waited for. Figures are printed, not checked.

#include "benchkit.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/classcontext.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "roster/roundbottombar.h"
#include "roster/studentmainwindow.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace BenchKit;

namespace {

void BM_CreateToShown(benchmark::State &state)
{
    StudentData::instance()->setStudents(makeClass(int(state.range(0)), 101001));
    QWidget button;
    for (auto _ : state) {
        PaintProbe probe;
        auto window = std::make_unique<StudentMainWindow>(FeatureServices::ofProgram(), 0, QString(),
                                                          QList<Student>(), &button);
        window->findChild<QWidget *>(QStringLiteral("studentContent"))->installEventFilter(&probe);
        window->findChild<RoundBottomBar *>(QStringLiteral("bottom_bar"))->installEventFilter(&probe);
        window->move(window->homePosition());
        window->show();
        if (!waitForPaints(probe, 2)) {
            state.SkipWithError("no paint");
            break;
        }
        state.PauseTiming();
        window.reset();
        // Let the answers of this round arrive before the next one starts.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CreateToShown)
    ->Arg(60)
    ->Arg(200)
    ->Repetitions(5)
    ->UseRealTime()
    ->ComputeStatistics("max",
                        [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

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

    FakePlatform platform;
    if (!platform.listen())
        return 1;
    env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), platform.baseUrl());
    PlatMgr *mgr = PlatMgr::instance();
    QSignalSpy login(mgr, &PlatMgr::login_result);
    mgr->login(QString::fromLatin1(FakePlatform::kTeacher), QString::fromLatin1(FakePlatform::kPassword));
    if (!login.wait(15000) || login.first().at(0).toInt() != 0)
        return 1;
    ClassContext::instance()->classId = QStringLiteral("101");
    ClassContext::instance()->className = QStringLiteral("三年级一班");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
