// Needs a real X server (run under xvfb-run, at every school screen): the quick question's start
// window and the group competition with its team scores where the panel opens them, with the
// panel's edge handle shown at its default place, kept as build artefacts named after the screen
// width. None of them covers the handle or leaves the screen.
#include "../roster/rostercloud.h"
#include "activities/tgroupcompete.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "messageboxwatcher.h"
#include "quiz/tgroupresultwindow2.h"
#include "quiz/tgroupwindowmgr.h"
#include "quiz/tresultwindow.h"
#include "quiz/ttestprocessor.h"
#include "quiz/tteststartwindow.h"
#include "screenshots.h"
#include "shell/featureregistry.h"
#include "shell/rightedgeplacement.h"
#include "shell/teamscoreboard.h"
#include "shell/tfloatwindow.h"
#include "testwaits.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

namespace {

// The panel's eight tiles of 80 (scaled): the handle stands on them by default.
constexpr int kPanelTiles = 8;
constexpr int kTileHeight = 80;

QSize usableScreen()
{
    return QSize(Settings::instance()->screenWidth(), Settings::instance()->usableScreenHeight());
}

} // namespace

class TestRightEdgeWindowsX11 : public QObject
{
    Q_OBJECT
    // The real team-score side panel.
    TGroupWindowMgr mTeamScores;
    std::unique_ptr<RosterCloud> mCloud;
    std::unique_ptr<QWidget> mDesktop;
    std::unique_ptr<TFloatWindow> mHandle;

    // Every window is inside the usable screen and clear of the handle's column.
    void checkClear(const QWidget *window, const char *name)
    {
        const QRect usable(QPoint(0, 0), usableScreen());
        const QRect column(mHandle->x(), 0, mHandle->width(), usable.height());
        QVERIFY2(usable.contains(window->frameGeometry()), name);
        QVERIFY2(!window->frameGeometry().intersects(mHandle->frameGeometry()), name);
        QVERIFY2(!window->frameGeometry().intersects(column), name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mCloud = std::make_unique<RosterCloud>();
        Screenshots::useRunScreen(mCloud->env().dataFile(QStringLiteral("settings.ini")));
        QVERIFY(mCloud->login(false));

        // The competition's points go to the real team-score panel.
        FeatureRegistry::instance()->provideKept<TeamScoreBoard>(mTeamScores);
        mDesktop.reset(Screenshots::newDesktop());
        QVERIFY(QTest::qWaitForWindowExposed(mDesktop.get(), kWindowWaitMs));
        // The handle where the panel shows it by default when a feature window opens.
        mHandle = std::make_unique<TFloatWindow>();
        const QSize screen = usableScreen();
        mHandle->move(screen.width() - mHandle->width(),
                      screen.height() - kPanelTiles * scaledInt(kTileHeight) - mHandle->height());
        mHandle->show();
        QVERIFY(QTest::qWaitForWindowExposed(mHandle.get(), kWindowWaitMs));
    }

    void quickQuestionStart()
    {
        MessageBoxWatcher boxes;
        QPointer<TTestProcessor> processor = new TTestProcessor(FeatureServices::ofProgram());
        processor->showWindows();
        QPointer<TTestStartWindow> start = processor->startWindow();
        QVERIFY(start);
        QVERIFY(QTest::qWaitForWindowExposed(start.data(), kWindowWaitMs));
        QVERIFY(processor->resultWindow());
        QVERIFY(QTest::qWaitForWindowExposed(processor->resultWindow(), kWindowWaitMs));
        mHandle->raise();
        const QImage shot = Screenshots::shootScreen(QStringLiteral("right_edge_quick_question"), 400);
        QVERIFY(!shot.isNull());
        checkClear(start, "start window");
        checkClear(processor->resultWindow(), "result window");
        QCOMPARE(boxes.count(), 0);
        start->close();
        delete processor.data();
        delete start.data();
    }

    void groupCompetition()
    {
        MessageBoxWatcher boxes;
        QPointer<TGroupCompete> compete = new TGroupCompete(FeatureServices::ofProgram(), nullptr);
        QCOMPARE(compete->size(), RightEdgePlacement::competitionSize());
        compete->move(RightEdgePlacement::high(compete->size(), QRect(QPoint(0, 0), usableScreen())));
        compete->show();
        QVERIFY(QTest::qWaitForWindowExposed(compete.data(), kWindowWaitMs));
        // With its teams loaded the competition opens the team scores.
        QTRY_COMPARE_WITH_TIMEOUT(compete->scoring().records().size(), 4, 15000);
        TGroupResultWindow2 *teams = mTeamScores.panel();
        QTRY_VERIFY(teams->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(teams, kWindowWaitMs));
        mHandle->raise();
        const QImage shot = Screenshots::shootScreen(QStringLiteral("right_edge_group_compete"), 600);
        QVERIFY(!shot.isNull());
        checkClear(compete, "group competition");
        checkClear(teams, "team scores");
        QVERIFY(!compete->frameGeometry().intersects(teams->frameGeometry()));
        QCOMPARE(boxes.count(), 0);
        delete compete.data();
    }
};

QTEST_MAIN(TestRightEdgeWindowsX11)
#include "tst_rightedgewindows_x11.moc"
