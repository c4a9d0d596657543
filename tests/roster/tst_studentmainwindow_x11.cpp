// Needs a real X server (run under xvfb-run): the roster window of a class of forty as the window
// system shows it, in badge mode (also selecting, and maximised) and as the election's picker,
// saved as build artefacts.
#include "cloud/badgeapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/classcontext.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "roster/celebrationwidget.h"
#include "roster/roundbottombar.h"
#include "roster/studentitem.h"
#include "roster/studentmainwindow.h"
#include "roster/studentselector.h"
#include "sampleschool.h"
#include "screenshots.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

// Ceiling of the wait for the platform's answer on loopback.
constexpr int kLoadedAnswerMs = 60000;

} // namespace

class TestStudentMainWindowX11 : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    FakePlatform *mPlatform = nullptr;

    static QString save(const QImage &shot, const QString &what)
    {
        const QString path = Screenshots::artefactPath(QStringLiteral("studentmainwindow_") + what);
        return shot.save(path) ? path : QString();
    }

    // The whole screen once the window is up and its grid laid out.
    static QImage shoot(QWidget *window)
    {
        if (!QTest::qWaitForWindowExposed(window, kWindowWaitMs))
            return QImage();
        QTest::qWait(400);
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = new TestEnv(0);
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        mPlatform = new FakePlatform;
        QVERIFY(mPlatform->listen());
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        PlatMgr *mgr = PlatMgr::instance();
        QVERIFY(logInSampleTeacher(mgr));
        // A loaded machine may take long for an answer on loopback while the window is shown: the
        // roster is shown with the platform's points, not with a time-out.
        mgr->setReplyTimeout(std::chrono::milliseconds(kLoadedAnswerMs));
        QSignalSpy pets(mgr->pets(), &PetApi::get_pet_config_result);
        mgr->pets()->get_pet_config(101);
        QVERIFY(pets.wait(kSignalWaitMs));

        QList<Student> students;
        QVERIFY(StudentData::instance()->parseStudentList(
            FakePlatform::fixture(QStringLiteral("students_101.json")), students));
        QCOMPARE(students.size(), 40);
        // The sample class repeats its twenty names; forty different ones read better. The ids
        // stay, so the platform's points still land on their tiles.
        const QStringList family = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
        const QStringList given = {"子涵", "雨桐", "浩然", "欣怡"};
        for (int i = 0; i < students.size(); ++i)
            students[i].empName = family.at(i % 10) + given.at(i / 10);
        StudentData::instance()->setStudents(students);
        ClassContext::instance()->classId = QStringLiteral("101");
        ClassContext::instance()->className = QStringLiteral("三年级一班");
        ClassContext::instance()->setGroupType(ClassContext::PublicGroup);
    }
    void cleanupTestCase()
    {
        delete mPlatform;
        delete mEnv;
    }

    // The badge roster where the panel puts it, points on the tiles from the platform; then with
    // several tiles being selected.
    void badgeRoster()
    {
        QWidget button(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        // Heard from before the window asks: the answer may come while the window is shown.
        QSignalSpy counts(PlatMgr::instance()->badges(), &BadgeApi::get_badge_count_result);
        StudentMainWindow window(FeatureServices::ofProgram(), 0, QString(), {}, &button);
        window.move(window.homePosition());
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty(), kLoadedAnswerMs);
        QCOMPARE(counts.first().at(0).toInt(), 0);
        const QString plain = save(shoot(&window), QStringLiteral("roster"));
        QVERIFY(!plain.isEmpty());
        qInfo().noquote() << "screenshot:" << plain;

        auto *bar = window.findChild<RoundBottomBar *>(QStringLiteral("bottom_bar"));
        // Every tool of the bar lies inside the window, none over another.
        QList<QRect> tools;
        for (QToolButton *tool : bar->findChildren<QToolButton *>()) {
            if (tool->isVisibleTo(bar))
                tools << QRect(tool->mapTo(bar, QPoint(0, 0)), tool->size());
        }
        QVERIFY(tools.size() >= 10);
        for (int i = 0; i < tools.size(); ++i) {
            QVERIFY(bar->rect().contains(tools.at(i)));
            for (int j = i + 1; j < tools.size(); ++j)
                QVERIFY(!tools.at(i).intersects(tools.at(j)));
        }

        bar->findChild<QToolButton *>(QStringLiteral("btnMultiSelect"))->click();
        for (int p : {0, 3, 8, 15, 22})
            window.studentSelector()->onStudentMapped(p);
        const QString strip = save(shoot(&window), QStringLiteral("roster_selecting"));
        QVERIFY(!strip.isEmpty());
        qInfo().noquote() << "screenshot:" << strip;
        QCOMPARE(bar->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"))->text(),
                 QStringLiteral("颁发小红花(5)"));

        // Maximised over the usable screen.
        bar->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        window.onMaximumClicked();
        const QString maximised = save(shoot(&window), QStringLiteral("roster_maximised"));
        QVERIFY(!maximised.isEmpty());
        qInfo().noquote() << "screenshot:" << maximised;
    }

    // The election's picker with two candidates chosen.
    void picker()
    {
        const QList<Student> roster = StudentData::instance()->students;
        auto *window = new StudentMainWindow(FeatureServices::ofProgram(), 1, QStringLiteral("添加候选人"),
                                             {roster.at(4), roster.at(11)}, nullptr);
        window->setWindowModality(Qt::ApplicationModal);
        window->move(window->homePosition());
        window->show();
        const QString path = save(shoot(window), QStringLiteral("picker"));
        QVERIFY(!path.isEmpty());
        qInfo().noquote() << "screenshot:" << path;
        QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"))->text(),
                 QStringLiteral("确定选择(2)"));
        window->close();
    }

    // The award celebration over the roster: a square within the screen, in its middle, drawn whole.
    void celebration()
    {
        QWidget button(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        StudentMainWindow window(FeatureServices::ofProgram(), 0, QString(), {}, &button);
        window.move(window.homePosition());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        window.playCelebration();
        CelebrationWidget *celebration = window.celebrateLabel();
        QVERIFY(celebration);
        QVERIFY(QTest::qWaitForWindowExposed(celebration, kWindowWaitMs));
        QCOMPARE(celebration->width(), celebration->height());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.contains(celebration->frameGeometry()), "within the screen");
        // The moment the stars are widest.
        celebration->stop();
        celebration->showMoment(CelebrationWidget::kFrameMs * CelebrationWidget::kFrameCount / 2);
        QVERIFY(!Screenshots::shootScreen(QStringLiteral("studentmainwindow_celebration"), 300).isNull());
        celebration->close();
    }
};

QTEST_MAIN(TestStudentMainWindowX11)
#include "tst_studentmainwindow_x11.moc"
