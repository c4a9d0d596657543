// An update accepted while the paper class test's processor is kept by the panel: the processor
// exists from the first press of its tile, but no test runs, so the release goes to the installer
// at once; a test that runs holds it until its run ends.
#include "../shell/updatefixture.h"

#include "foundation/progressdialog.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texamprocessor.h"
#include "quiz/texamstartwindow.h"
#include "shell/featureservices.h"
#include "shell/updateprompt.h"
#include "shell/updaterwindow.h"
#include "station/activeruns.h"
#include "station/r2208comunicator.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

class TestUpdateAndPaperTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void processorKeptWithoutARunHandsOverAtOnce()
    {
        UpdateFixture f;
        f.installStubInstaller();
        // The runs of the program's station link, which the processor's runs go through.
        ActiveRuns &runs = R2208Comunicator::instance()->runs();
        std::unique_ptr<Updater> updater = f.makeUpdater(&runs);
        QVERIFY(UpdateFixture::check(*updater));
        // As the panel keeps it after the tile's first press.
        TExamProcessor processor(FeatureServices::ofProgram());
        QCOMPARE(runs.count(), 0);
        QSignalSpy waiting(updater.get(), &Updater::install_waits_for_run);
        QPointer<UpdaterWindow> window = UpdatePrompt::startDownload(updater.get());
        QTRY_COMPARE_WITH_TIMEOUT(f.handOver->starts, 1, 10000);
        QCOMPARE(f.handOver->quits, 1);
        QCOMPARE(waiting.size(), 0);
        delete window;
    }

    // A run's state counts where it is kept: from its start until its end, not while it exists.
    void aRunningRunHoldsTheHandOver()
    {
        UpdateFixture f;
        f.installStubInstaller();
        ActiveRuns &runs = f.runs;
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        auto running = std::make_unique<ActiveRuns::Running>(runs);
        QCOMPARE(runs.count(), 0);
        *running = true;
        *running = true; // said twice, counted once
        QCOMPARE(runs.count(), 1);
        QSignalSpy waiting(updater.get(), &Updater::install_waits_for_run);
        QPointer<UpdaterWindow> window = UpdatePrompt::startDownload(updater.get());
        QVERIFY(waiting.wait(10000));
        QCOMPARE(f.handOver->starts, 0);
        *running = false;
        QCOMPARE(runs.count(), 0);
        QCOMPARE(f.handOver->starts, 1);
        QCOMPARE(f.handOver->quits, 1);
        running.reset();
        QCOMPARE(runs.count(), 0);
        delete window;
    }
};

QTEST_MAIN(TestUpdateAndPaperTest)
#include "tst_updateandpapertest.moc"
