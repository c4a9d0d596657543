// Needs a real X server (run under xvfb-run): the panel's roll call with a result grid of two
// rows, the roster's roll call over a window with its reward buttons, and the shake grid fed by the
// fake station, kept as build artefacts named after the screen width.
#include "activities/activitiesfeatures.h"
#include "activities/randomselector.h"
#include "activities/shakeselector.h"
#include "badgeword.h"
#include "fakeplatform.h"
#include "fakestation.h"
#include "foundation/apprandom.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "roster/studentitem.h"
#include "screenshots.h"
#include "shell/featureregistry.h"
#include "shell/tmainwindow.h"
#include "station/r2208comunicator.h"
#include "station/tcpdevice.h"
#include "testenv.h"
#include "testwaits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QtTest>

// Drives three selector windows on an X display, photographs them and checks that their captions
// fit. initTestCase() builds once what the tests share: the test environment, a link connected to
// a fake station, a student list, a badge word and a backdrop window. Each test then opens its own
// window, reaches the buttons by object name, waits for the picks and shoots that part of the
// screen. When a check in the setup fails, Qt Test runs none of the tests.
class TestRollCallWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // Members are destroyed in reverse order, so the backdrop and the station go while mEnv still
    // exists.
    std::unique_ptr<FakeStation> mStation;
    std::unique_ptr<QWidget> mDesktop;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Stops the run at once under another platform plugin, such as offscreen, where there is
        // no X screen to photograph.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        {
            Screenshots::writeScreenSize(mEnv->dataFile(QStringLiteral("settings.ini")));
            // conf writes its pending values when it is destroyed at the closing brace, so the
            // file is on disk before R2208Comunicator::instance() is called below.
            QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
            conf.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
            conf.setValue(QStringLiteral("device/net_ip"), FakeStation::loopback().toString());
        }
        initScaleRates();
        Screenshots::styleLabels();

        mStation = std::make_unique<FakeStation>();
        QVERIFY(mStation->listen());
        R2208Comunicator *link = R2208Comunicator::instance();
        // The port is read after listen() and handed over before connectDevice(), which needs it
        // to reach the fake station.
        link->findChild<TcpDevice *>()->setStationPort(mStation->port());
        QVERIFY(link->connectDevice(mStation->mac()));
        // A true return from connectDevice() is not taken as connected: the state is polled, with
        // events running, for up to 10 s until it reads 2.
        QTRY_COMPARE_WITH_TIMEOUT(link->connectState(), 2, 10000);

        QList<Student> students;
        QVERIFY(StudentData::instance()->parseStudentList(
            FakePlatform::fixture(QStringLiteral("students_101.json")), students));
        StudentData::instance()->setStudents(students);
        QVERIFY(useBadgeWord(mEnv->dataFile(QStringLiteral("alias.txt")), QStringLiteral("红星")));

        // A bright desktop behind the windows, as a teacher's slides would be.
        mDesktop.reset(Screenshots::newDesktop());
        QVERIFY(QTest::qWaitForWindowExposed(mDesktop.get(), kWindowWaitMs));
    }

    // The panel's roll call at the bottom-right corner, as the panel places it.
    void panelRollCall()
    {
        // The features have to be installed before find() can be asked for the roll call further
        // down.
        ActivitiesFeatures::install(*FeatureRegistry::instance());
        TMainWindow panel(FeatureServices::ofProgram());
        panel.hide();
        QPointer<QWidget> frame =
            FeatureRegistry::instance()->find(FeatureId::kRollCall)->open(panel.featureContext());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The bottom edge meets the usable height, not the full screen height. With a width of
        // 1024, a frame 300 wide would start at x = 724.
        frame->move(Settings::instance()->screenWidth() - frame->width(),
                    Settings::instance()->usableScreenHeight() - frame->height());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame, kWindowWaitMs));
        QVERIFY(screen.contains(frame->geometry()));
        auto *selector = frame->findChild<RandomSelector *>();
        Screenshots::shootRect(frame->geometry(), QStringLiteral("rollcall_count"));
        for (const char *name : {"labelPrompt", "labelCount", "btnStart"})
            QVERIFY2(Screenshots::inkFits(selector->findChild<QWidget *>(QLatin1String(name))), name);

        // A fixed seed set just before the start makes draws from AppRandom repeat, so pictures of
        // different runs can be compared.
        AppRandom::seed(2024);
        while (selector->count() < 8)
            selector->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        selector->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
        // click() runs directly connected slots before it returns, so the roll has to be under way
        // by now; otherwise this wait would end at once and the count below would fail.
        QTRY_VERIFY_WITH_TIMEOUT(!selector->isRolling(), 15000);
        QCOMPARE(selector->resultItems().size(), 8);
        Screenshots::shootRect(frame->geometry(), QStringLiteral("rollcall_result"));
        frame->close();
        // Closing must also delete the frame. The QPointer turns null when that happens, which may
        // take a turn of the event loop.
        QTRY_VERIFY(!frame);
    }

    // The roster window's roll call over its content, with reward buttons: one pick, then five.
    void rosterRollCall()
    {
        QWidget roster;
        roster.setStyleSheet(QStringLiteral("background-color: #f4f4f4;"));
        roster.setGeometry(QRect(QPoint(0, 0), scaledSize(QSize(1300, 800))));
        roster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&roster, kWindowWaitMs));
        // The selector is a child of roster, so if a check returns early, the destructor of roster
        // deletes it.
        QPointer<RandomSelector> s = new RandomSelector(FeatureServices::ofProgram(), 0, &roster, true);
        s->setGeometry(roster.rect());
        s->showAnimation();
        AppRandom::seed(7);
        s->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!s->isRolling(), 15000);
        Screenshots::shootRect(roster.geometry(), QStringLiteral("rollcall_one"));
        QVERIFY(Screenshots::inkFits(s->findChild<QLabel *>(QStringLiteral("labelStudentName"))));

        // Several buttons may carry this name, so the first one found is used. It leads back to
        // the choice of a count, which the loop then raises to five.
        s->findChildren<QPushButton *>(QStringLiteral("btnReselect")).first()->click();
        while (s->count() < 5)
            s->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        s->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!s->isRolling(), 15000);
        QTest::mouseClick(s->resultItems().at(1), Qt::LeftButton);
        Screenshots::shootRect(roster.geometry(), QStringLiteral("rollcall_badges"));
        auto *issue = s->findChild<QPushButton *>(QStringLiteral("multi_btnBadgeIssue"));
        // Five students were picked and the click on the second item unticked one, so the button
        // counts 5 - 1 = 4.
        QCOMPARE(issue->text(), QStringLiteral("颁发红星(4)"));
        QVERIFY(Screenshots::inkFits(issue));
        QVERIFY(Screenshots::inkFits(s->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"))));
        delete s;
    }

    // The shake grid with eight volunteers (a second row), one of them unticked.
    void shakeGrid()
    {
        QWidget roster;
        roster.setStyleSheet(QStringLiteral("background-color: #f4f4f4;"));
        roster.setGeometry(QRect(QPoint(0, 0), scaledSize(QSize(1300, 800))));
        roster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&roster, kWindowWaitMs));
        QPointer<ShakeSelector> s = new ShakeSelector(FeatureServices::ofProgram(), &roster);
        s->setGeometry(roster.rect());
        s->showAnimation();
        QByteArray reports;
        for (int n = 1; n <= 8; ++n)
            reports += FakeStation::report(
                QStringLiteral("action:shake_report;data:mac=%1").arg(FakeStation::cardId(n)));
        // All eight reports go out in one send, so the receiving side has to split them again to
        // reach eight items.
        QVERIFY(mStation->send(reports));
        QTRY_COMPARE_WITH_TIMEOUT(s->resultItems().size(), 8, 10000);
        QTest::mouseClick(s->resultItems().at(2), Qt::LeftButton);
        Screenshots::shootRect(roster.geometry(), QStringLiteral("shake_grid"));
        auto *issue = s->findChild<QPushButton *>(QStringLiteral("multi_btnBadgeIssue"));
        // Eight volunteers less the unticked third one leave 7 in the caption.
        QCOMPARE(issue->text(), QStringLiteral("颁发红星(7)"));
        QVERIFY(Screenshots::inkFits(issue));
        delete s;
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output is included below, after the class it
// refers to.
QTEST_MAIN(TestRollCallWindowsX11)
#include "tst_rollcallwindows_x11.moc"
