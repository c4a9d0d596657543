// Needs a real X server (run under xvfb-run): the judgement pop-up of the group competition under
// a team button, and the member window with four finishers, kept as build artefacts named after
// the screen width.
#include "../roster/rostercloud.h"
#include "activities/tgroupcompete.h"
#include "activities/tgroupoperate.h"
#include "activities/tgroupstudentwindow.h"
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "foundation/ilabel.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "messageboxwatcher.h"
#include "roster/studentitem.h"
#include "screenshots.h"
#include "shell/rightedgeplacement.h"
#include "testwaits.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

class TestGroupCompeteWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;
    std::unique_ptr<QWidget> mDesktop;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mCloud = std::make_unique<RosterCloud>();
        Screenshots::useRunScreen(mCloud->env().dataFile(QStringLiteral("settings.ini")));

        // A bright desktop behind the translucent windows, as a teacher's slides would be.
        mDesktop.reset(Screenshots::newDesktop());
        QVERIFY(QTest::qWaitForWindowExposed(mDesktop.get(), kWindowWaitMs));
    }

    void judgementPopup()
    {
        // The competition's dark window with a team button, as the pop-up opens beneath it.
        QWidget compete;
        compete.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        compete.setStyleSheet(QStringLiteral("background-color: rgb(40, 40, 40); color: white;"));
        compete.setGeometry(scaledInt(400), scaledInt(200), scaledInt(330), scaledInt(490));
        compete.show();
        QVERIFY(QTest::qWaitForWindowExposed(&compete, kWindowWaitMs));

        QPointer<TGroupOperate> popup =
            new TGroupOperate(nullptr, *PlatMgr::instance()->badges(), QStringLiteral("探索者小队"), true, -2);
        popup->move(compete.x() + scaledInt(90), compete.y() + scaledInt(227));
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup.data(), kWindowWaitMs));
        const QImage shot = Screenshots::shootRect(popup->frameGeometry().adjusted(-20, -20, 20, 20),
                                                   QStringLiteral("group_operate"));
        // The white card shows over the dark window.
        QCOMPARE(shot.pixelColor(20 + popup->width() / 2, 20 + scaledInt(35)), QColor(Qt::white));
        for (const char *name : {"teamName", "spotCheck", "score", "improveWord", "praiseWord"}) {
            auto *label = popup->findChild<ILabel *>(QLatin1String(name));
            QVERIFY2(Screenshots::labelTextFits(label), name);
        }
        popup->close();
        QTRY_VERIFY(!popup);
    }

    void memberWindow()
    {
        QList<Student> students;
        for (int sid = 101001; sid <= 101004; ++sid) {
            Student s;
            QVERIFY(StudentData::instance()->findBySid(sid, s));
            students << s;
        }
        QPointer<TGroupStudentWindow> window =
            new TGroupStudentWindow(FeatureServices::ofProgram(), students, 0, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data(), kWindowWaitMs));
        // The window opens in the middle of the screen.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(window->geometry().center().x() - available.center().x()) <= 1);
        // The teacher leaves the third finisher out.
        QTest::mouseClick(window->items().at(2), Qt::LeftButton, Qt::NoModifier,
                          window->items().at(2)->rect().center());
        const QImage shot =
            Screenshots::shootRect(window->frameGeometry(), QStringLiteral("group_member_window"));
        QVERIFY(!shot.isNull());
        // All four tiles lie wholly inside the member area.
        const QWidget *area = window->panel()->findChild<QWidget *>(QStringLiteral("memberArea"));
        for (StudentItem *item : window->items()) {
            const QRect inArea(item->mapTo(area, QPoint(0, 0)), item->size());
            QVERIFY(area->rect().contains(inArea));
        }
        QVERIFY(Screenshots::labelTextFits(window->panel()->findChild<QLabel *>(QStringLiteral("title"))));
        window->close();
        QTRY_VERIFY(!window);
    }

    // The competition window where the panel places it, at the bottom right, with its teams, one
    // team that has pressed, and the judgement card open under that team's button.
    void competeWindow()
    {
        QVERIFY(mCloud->login(false));
        MessageBoxWatcher boxes;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QPointer<TGroupCompete> compete = new TGroupCompete(FeatureServices::ofProgram(), nullptr);
        compete->move(RightEdgePlacement::high(compete->size(), ScreenPlacement::usableArea()));
        compete->show();
        QVERIFY(QTest::qWaitForWindowExposed(compete.data(), kWindowWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(compete->scoring().records().size(), 4, 15000);
        QCOMPARE(boxes.count(), 0);
        // A member of the second team presses (the station reports lower case).
        compete->flow().press(QStringLiteral("c0de0015"), 1200);
        compete->teamButtons().at(1)->click();
        QPointer<TGroupOperate> popup = compete->operatePopup();
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup.data(), kWindowWaitMs));

        const QRect both = compete->frameGeometry().united(popup->frameGeometry());
        const QImage shot = Screenshots::shootRect(both.adjusted(-20, -20, 20, 20).intersected(screen),
                                                   QStringLiteral("group_compete"));
        QVERIFY(!shot.isNull());
        QVERIFY(screen.contains(compete->frameGeometry()));
        QVERIFY(screen.contains(popup->frameGeometry()));
        // The card hangs from the button's bottom edge.
        const QPushButton *button = compete->teamButtons().at(1);
        QCOMPARE(popup->y(), compete->y() + button->mapTo(compete, QPoint(0, button->height())).y());
        const QWidget *area = compete->findChild<QWidget *>(QStringLiteral("teamArea"));
        for (QPushButton *team : compete->teamButtons()) {
            const QRect inArea(team->mapTo(area, QPoint(0, 0)), team->size());
            QVERIFY(area->rect().contains(inArea));
        }
        QVERIFY(Screenshots::labelTextFits(compete->findChild<QLabel *>(QStringLiteral("title"))));
        QVERIFY(Screenshots::labelTextFits(compete->findChild<QLabel *>(QStringLiteral("clock"))));
        popup->close();
        QTRY_VERIFY(!popup);
        delete compete.data();
    }
};

QTEST_MAIN(TestGroupCompeteWindowsX11)
#include "tst_groupcompetewindows_x11.moc"
