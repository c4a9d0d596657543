// Needs a real X server (run under xvfb-run): the badge roster's team tiles and seat chart and the
// quota and score-help overlays over it, as the window system shows them, saved as build
// artefacts named after the screen width.
#include "../roster/teamfixture.h"
#include "../roster/teamseatdialogfixture.h"

#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/classcontext.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "messageboxwatcher.h"
#include "rewards/rewardsfeatures.h"
#include "roster/rosterrewards.h"
#include "roster/roundbottombar.h"
#include "roster/studentmainwindow.h"
#include "sampleschool.h"
#include "screenshots.h"
#include "shell/featureregistry.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QtTest>

// Shows the roster on a real X server in several states and saves a picture of the screen for
// each, with a few checks on the way. initTestCase starts the fake platform, points the settings
// at it, logs in, chooses a class and fetches the quota before any window is built. The tests then
// load their own teams, switch the view through the bottom bar or open an overlay, and call shoot.
// An empty path from shoot means failure, and the callers verify that it is not empty.
class TestRosterViewsX11 : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    // Both pointers are owned here and deleted in cleanupTestCase, the platform before the
    // environment it was set up in.
    FakePlatform *mPlatform = nullptr;

    static QString shoot(QWidget *window, const QString &what)
    {
        if (!QTest::qWaitForWindowExposed(window, kWindowWaitMs))
            return QString();
        // Exposed means only that the window has reached the screen; the pause leaves time for
        // painting to finish.
        QTest::qWait(500);
        // Window 0 is the whole screen, so the picture holds what the X server really shows,
        // including anything lying over the window.
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QString path = Screenshots::artefactPath(QStringLiteral("rosterviews_") + what);
        if (!shot.save(path))
            return QString();
        qInfo().noquote() << "screenshot:" << path;
        return path;
    }

    // Every label of the overlay shows its whole text.
    static void checkLabelsFit(QWidget *overlay)
    {
        // Measures only visible, filled, single-line labels that sit directly in limitPanel; a
        // wrapped label may rightly be narrower than its text on one line.
        for (QLabel *label : overlay->findChildren<QLabel *>()) {
            // The sample tile and card lay out their own labels.
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() ||
                label->parentWidget() != overlay->findChild<QWidget *>(QStringLiteral("limitPanel")))
                continue;
            // One pixel over is allowed: a label 100 wide passes with a hint of 101 and fails with
            // 102.
            QVERIFY2(label->sizeHint().width() <= label->width() + 1, qPrintable(label->text()));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Stops the run on any other Qt platform, where the pictures would not come from an X
        // server.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = new TestEnv(0);
        initScaleRates();
        mPlatform = new FakePlatform;
        QVERIFY(mPlatform->listen());
        // The address is written once the platform listens and before PlatMgr is first used below,
        // so the login goes to the fake platform.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        PlatMgr *mgr = PlatMgr::instance();
        QVERIFY(logInSampleTeacher(mgr));
        QVERIFY(chooseSampleClass());
        QSignalSpy limit(mgr->badges(), &BadgeApi::get_badge_limit_result);
        mgr->badges()->get_badge_limit(QStringLiteral("9"));
        QVERIFY(limit.wait(15000));
        // The same school number as in the quota request above.
        Settings::instance()->setSchoolId(9);
        RewardsFeatures::install(*FeatureRegistry::instance());
    }
    void cleanupTestCase()
    {
        delete mPlatform;
        delete mEnv;
    }

    void seatChart()
    {
        // Four teams of four students of the class, side by side.
        QJsonArray teams;
        // The test owns these groups and frees them itself once their layout has been turned into
        // JSON.
        QList<SeatGroup *> chart;
        for (int n = 0; n < 4; ++n) {
            QJsonArray members;
            QList<int> sids;
            for (int seat = 0; seat < 4; ++seat) {
                // Team n takes students 4n to 4n + 3, so the second team takes 4 to 7 and no one
                // is in two teams. The sample class must have at least 16 students.
                const Student &s = StudentData::instance()->students.at(n * 4 + seat);
                sids << s.sid;
                members.append(QJsonObject{{QStringLiteral("sid"), s.sid},
                                           {QStringLiteral("studentName"), s.empName},
                                           {QStringLiteral("role"), seat == 0 ? 1 : 0}});
            }
            const QString name = QStringLiteral("第%1组").arg(n + 1);
            teams.append(QJsonObject{{QStringLiteral("id"), 201 + n},
                                     {QStringLiteral("name"), name},
                                     {QStringLiteral("member"), members}});
            // The ids, names and members match the team list, so the chart fits the teams. The
            // blocks start 320 apart, at x 20, 340, 660 and 980.
            chart << SeatChartFixture::block(201 + n, name, 20 + 320 * n, 20, sids, sids.first());
        }
        mPlatform->setTeams(QStringLiteral("101"), 0, teams);
        mPlatform->setUserData(QStringLiteral("seat_101_0"), QString::fromUtf8(seatLayoutToJson(chart)));
        for (SeatGroup *g : chart)
            freeSeatGroup(g);
        // The window is built after the fetch, when the teams and the chart are already known.
        QVERIFY(TeamSeatDialogFixture::fetch(QStringLiteral("101"), 0));
        StudentMainWindow window(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        window.move(window.homePosition());
        window.show();
        // A chart that does not fit the teams would be asked about; no question may hang the run.
        MessageBoxWatcher watcher;
        // Set before the click, because a modal box would hold click() until someone answered it.
        // The count of 0 below then proves that no box came up.
        watcher.answerNext(QMessageBox::No);
        window.bottomBar()->findChild<QAbstractButton *>(QStringLiteral("btnSwitchView"))->click();
        QCOMPARE(watcher.count(), 0);
        QVERIFY(!shoot(&window, QStringLiteral("seatchart")).isEmpty());
    }

    void teamTiles()
    {
        // Replaces the four teams of the seat chart, so this picture does not depend on that test.
        QVERIFY(TeamFixture::loadTeams(*mPlatform, TeamFixture::threeTeams()));
        StudentMainWindow window(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        window.move(window.homePosition());
        window.show();
        window.bottomBar()->findChild<QAbstractButton *>(QStringLiteral("btnSwitchType"))->click();
        QVERIFY(!shoot(&window, QStringLiteral("teams")).isEmpty());
    }

    void overlays()
    {
        StudentMainWindow window(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        window.move(window.homePosition());
        // No request is made here: the roster asks for the quota itself. Waiting for that answer
        // before opening the overlay ensures that the picture shows loaded numbers.
        QSignalSpy limit(PlatMgr::instance()->badges(), &BadgeApi::get_badge_limit_result);
        window.show();
        QVERIFY(limit.wait(15000));
        window.onViewLimitClicked();
        // Looks the overlay up by object name as a plain QWidget, so the name is part of what this
        // test relies on.
        QWidget *quota = window.panel()->findChild<QWidget *>(QStringLiteral("badgeLimitWidget"));
        QVERIFY(quota);
        QVERIFY(!shoot(&window, QStringLiteral("quota")).isEmpty());
        checkLabelsFit(quota);
        quota->close();
        for (bool petMode : {false, true}) {
            featureInterface<RosterRewards>()->openScoreHelp(window.services(), petMode, window.panel());
            QWidget *help = window.panel()->findChild<QWidget *>(QStringLiteral("helpSelector"));
            QVERIFY(help);
            QVERIFY(!shoot(&window, petMode ? QStringLiteral("help_pets") : QStringLiteral("help_tile"))
                         .isEmpty());
            checkLabelsFit(help);
            // Deleted at once instead of closed: a deletion that waits for the event loop could
            // leave the first helpSelector to be found again in the second pass.
            delete help;
        }
    }
};

QTEST_MAIN(TestRosterViewsX11)
#include "tst_rosterviews_x11.moc"
