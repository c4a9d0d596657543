// Needs a real X server with RandR whose screen may be as large as 1920 x 1080 (CTest runs it on an
// Xvfb of 3840 x 2160): the screen's resolution is changed with xrandr while the panel runs, as
// when a projector takes over, and the handle and an open window must come back within the new
// screen. Their places are read from the X server itself (xwininfo), not from Qt.
#include "panelrig.h"

#include "foreignwindow.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "quiz/tgroupresultwindow2.h"
#include "screenshots.h"
#include "shell/loginwindow.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"
#include "shell/tsettingwindow.h"
#include "shell/tstatuswindow.h"
#include "testwaits.h"
#include "xrandrscreen.h"

#include <QScreen>

namespace {

const char kStationAddr[] = "00:11:22:33:44:68";

QRect xGeometry(const QWidget *w)
{
    return XrandrScreen::xGeometry(w);
}

} // namespace

class TestScreenChangeX11 : public QObject, public PanelRig
{
    Q_OBJECT

    XrandrScreen mScreen;

    bool setMode(const QSize &size) { return mScreen.setSize(size); }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (!mScreen.open()) {
            if (mScreen.missingTool())
                QSKIP(qPrintable(mScreen.why()));
            QFAIL(qPrintable(mScreen.why()));
        }
        // The teacher's screen at start.
        QVERIFY(setMode(QSize(1920, 1080)));

        startOnScreen(kStationAddr);
        Screenshots::styleLabels();
        TMainWindow::setHideDelay(std::chrono::hours(1));
    }
    void cleanupTestCase() { endSession(); }

    // 1920 x 1080 then 1024 x 768 (a projector): the handle, the strip and the settings window are
    // placed again within the smaller screen without a restart, and the panel opens there whole.
    void followsAResolutionChange()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        TFloatWindow *handle = panel.floatWindow();
        handle->show();
        auto *settingsWindow = new TSettingWindow(FeatureServices::ofProgram());
        settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        const auto closeSettings = qScopeGuard([settingsWindow] { settingsWindow->close(); });
        settingsWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(handle, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(settingsWindow, kWindowWaitMs));
        const QRect wide(0, 0, 1920, 1080);
        QTRY_VERIFY2_WITH_TIMEOUT(xGeometry(handle).right() > 1024, "the handle at the wide screen's edge",
                                  kWindowWaitMs);
        // Where the wide screen lets it be: right of what the projector shows.
        settingsWindow->move(1200, 200);
        QTRY_VERIFY_WITH_TIMEOUT(xGeometry(settingsWindow).x() == 1200, kWindowWaitMs);
        QVERIFY(wide.contains(xGeometry(handle)));

        QVERIFY2(setMode(QSize(1024, 768)), "the screen changes to 1024 x 768");
        const QRect small(0, 0, 1024, 768);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), small);
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(handle)), "the handle on the new screen",
                                  kWindowWaitMs);
        QCOMPARE(xGeometry(handle).right(), small.right());
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(settingsWindow)),
                                  "the settings window on the new screen", kWindowWaitMs);
        // The layout rate follows the smaller screen: the panel opens whole within it.
        panel.onShow();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(&panel)), "the panel on the new screen", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(panel.statusWindow())),
                                  "the strip on the new screen", 10000);

        // And back to the wide screen: the panel folds away into the handle at its right edge.
        QVERIFY(setMode(QSize(1920, 1080)));
        panel.onHide();
        QTRY_VERIFY_WITH_TIMEOUT(handle->isVisible(), kWindowWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(xGeometry(handle).right(), wide.right(), kWindowWaitMs);
    }

    // The projector is taken away while the login window is open: the strip, the panel and the
    // team scores come back inside the screen that stays, and wherever they stand over the login
    // window they stay under it, so its ✕ and 登录 remain the teacher's (sampled for a while after
    // the change, as the panel settles).
    void ambientWindowsStayUnderTheLoginAfterTheScreenShrinks()
    {
        QVERIFY(setMode(QSize(1920, 1080)));
        TMainWindow panel(FeatureServices::ofProgram());
        panel.onShow();
        const QPointer<TStatusWindow> strip = panel.statusWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(strip, kWindowWaitMs));
        QPointer<TGroupResultWindow2> teams = new TGroupResultWindow2;
        const auto closeTeams = qScopeGuard([teams] { delete teams.data(); });
        // Open at the wide screen's edge, as the quizzes show it.
        teams->resize(s(428), s(325));
        teams->move(teams->expandedPos());
        teams->show();
        QVERIFY(QTest::qWaitForWindowExposed(teams, kWindowWaitMs));
        QTRY_VERIFY(xGeometry(teams).right() > 1024);
        LoginWindow login(FeatureServices::ofProgram());
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login, kWindowWaitMs));

        QVERIFY2(setMode(QSize(1024, 768)), "the screen changes to 1024 x 768");
        const QRect small(0, 0, 1024, 768);
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(&panel)), "the panel on the screen that stays", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(strip)), "the strip on the screen that stays", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(&login)), "the login window on the screen that stays",
                                  10000);
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(teams)), "the team scores on the screen that stays", 10000);

        ForeignWindow probe(ForeignWindow::Editor, QRect(0, 0, 10, 10));
        QTRY_VERIFY(probe.isViewable());
        const QRect loginRect = probe.rootGeometry(login.winId());
        int covered = 0;
        int overlapping = 0;
        constexpr int kSamples = 30;
        for (int i = 0; i < kSamples; ++i) {
            QTest::qWait(50);
            for (QWidget *ambient : {static_cast<QWidget *>(&panel), static_cast<QWidget *>(strip.data()),
                                     static_cast<QWidget *>(teams.data())}) {
                if (!probe.rootGeometry(ambient->winId()).intersects(loginRect))
                    continue;
                ++overlapping;
                // Over it and showing there (not left out where the login window is).
                if (probe.stackPosition(ambient->winId()) > probe.stackPosition(login.winId()) &&
                    probe.showsIn(ambient->winId(), loginRect))
                    ++covered;
            }
        }
        qInfo().noquote() << QStringLiteral("the login window covered by the strip or panel: %1 of %2 overlaps")
                                 .arg(covered)
                                 .arg(overlapping);
        QVERIFY2(overlapping > 0, "the panel stands over part of the login window on the smaller screen");
        QCOMPARE(covered, 0);
    }
};

QTEST_MAIN(TestScreenChangeX11)
#include "tst_screenchange_x11.moc"
