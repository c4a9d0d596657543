// The pet page under the offscreen platform, for a class of 60: building the grid (the moment the
// class's pets have arrived) up to the first paint, and the CPU share of the idle page while its
// 60 cards bob for 10 s. Figures are printed, not checked. The egg picture lies on disk as it does
// at a school that has loaded its pets, so that every card has a picture to move.

#include "benchkit.h"
#include "cloud/petimages.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "rewards/petview.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace BenchKit;

namespace {

// An egg of the size the pet archives carry: shaded, on a see-through ground.
void drawEgg(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shade(QPointF(120, 110), 170);
    shade.setColorAt(0, QColor(255, 250, 230));
    shade.setColorAt(1, QColor(230, 190, 120));
    p.setBrush(shade);
    p.setPen(QPen(QColor(200, 150, 80), 4));
    p.drawEllipse(QRectF(55, 20, 190, 260));
    p.end();
    image.save(path);
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Lets the event loop run, sleeping between events as the application's own loop does, and
// prints the CPU share it took. (processEvents() never sleeps, so a loop of it would measure
// itself.)
void idleFor(int ms, const char *what)
{
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds() - cpuStart;
    const double seconds = wall.elapsed() / 1000.0;
    std::printf("pet page, %s, idle for %.1f s: %.2f s CPU, %.1f %% of one core\n", what, seconds, cpu,
                100.0 * cpu / seconds);
}

struct ShownPage
{
    std::unique_ptr<QWidget> window;
    PetView *page = nullptr;
};

// Builds the grid as the arrival of the class's pets does, and waits for its first paint.
ShownPage buildPage(double *ms)
{
    ShownPage shown;
    shown.window = std::make_unique<QWidget>();
    shown.window->resize(1830, 900);
    shown.page = new PetView(FeatureServices::ofProgram(), shown.window.get());
    shown.page->setGeometry(shown.window->rect());
    shown.window->show();
    shown.page->show();
    QCoreApplication::processEvents();
    PaintProbe probe;
    QElapsedTimer timer;
    timer.start();
    shown.page->onGetPetAdoptListResult(0, QString(), 101);
    QWidget *grid = shown.page->findChild<QWidget *>(QStringLiteral("studentContent"));
    grid->installEventFilter(&probe);
    while (!probe.painted && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    *ms = timer.nsecsElapsed() / 1e6;
    grid->removeEventFilter(&probe);
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(answer);
    qInstallMessageHandler(silentMessages);
    TestEnv env(5);
    drawEgg(PetImages::eggPath());
    setScaleRates(96, 1920);
    StudentData::instance()->setStudents(makeClass(60));

    std::vector<double> builds;
    for (int i = 0; i < 5; ++i) {
        double ms = 0;
        ShownPage shown = buildPage(&ms);
        builds.push_back(ms);
        shown.window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(builds.begin(), builds.end());
    std::printf("pet page, 60 cards, build to first paint: median %.1f ms, max %.1f ms (5 runs)\n",
                builds.at(builds.size() / 2), builds.back());

    double ms = 0;
    ShownPage shown = buildPage(&ms);
    idleFor(10000, "60 cards bobbing");
    // The floor: the same page with its cards still.
    shown.page->stopAnimation();
    idleFor(5000, "60 cards still");
    return 0;
}
