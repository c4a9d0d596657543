// Needs a real X server (run under xvfb-run): the seat map, the desk template editor and the
// wizard's count pages as the window system shows them, kept as build artefacts.
#include "roster/classroom.h"
#include "roster/groupeditor.h"
#include "roster/teacherseat.h"
#include "roster/teamcountselectpage.h"
#include "roster/teameditpage.h"
#include "roster/teammembercountselectpage.h"
#include "screenshots.h"
#include "seatchartfixture.h"
#include "testenv.h"

#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace SeatChartFixture;

class TestSeatPagesX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // The maps' roster, not the program's.
    StudentData mRoster;

    // A wizard-sized window: the page on top, the podium under it where the plan faces the room.
    struct Frame
    {
        QWidget window;
        QWidget *page = nullptr;
        TeacherSeat *podium = nullptr;
        explicit Frame(bool withPodium)
        {
            window.setStyleSheet(QStringLiteral("background-color: white;"));
            window.setGeometry(0, 0, scaledInt(1360), scaledInt(660) + (withPodium ? scaledInt(80) : 0));
            if (withPodium) {
                podium = new TeacherSeat(&window);
                podium->setGeometry((window.width() - scaledInt(200)) / 2, scaledInt(670), scaledInt(200),
                                    scaledInt(60));
            }
        }
        void place(QWidget *p)
        {
            page = p;
            p->setParent(&window);
            p->move(0, 0);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        loadRoster(mRoster);
    }

    void seatMapOfSixTeams()
    {
        Frame frame(true);
        auto *page = new TeamEditPage(mRoster, scaledInt(1360), scaledInt(660), nullptr);
        frame.place(page);
        const Chart given(teams(6));
        page->setSeatGroups(given.groups, false);
        ClassRoom *map = page->classRoom();
        // The fourth team's name strip is being renamed.
        const SeatGroup *fourth = map->groups().at(3);
        QVERIFY(Screenshots::showSettled(&frame.window));
        QTest::mouseClick(map, Qt::LeftButton, {},
                          map->mapFromContent(QPoint(fourth->x + fourth->width / 3,
                                                     fourth->y + fourth->height - scaledInt(25))));
        QTest::qWait(300);
        const QImage shot = Screenshots::shootFromOrigin(&frame.window, QStringLiteral("seatmap"));
        QVERIFY(!shot.isNull());
        QVERIFY(map->findChild<QLineEdit *>(QStringLiteral("lineEdit")));
        // An empty desk of the first block shows in the desk colour where the map puts it.
        const SeatGroup *first = map->groups().first();
        const SeatDesk *empty = first->desks.last();
        const QPoint at =
            map->mapTo(&frame.window, map->mapFromContent(QPoint(first->x + empty->x + empty->width / 2,
                                                                 first->y + empty->y + empty->height / 2)));
        QCOMPARE(shot.pixelColor(at), QColor(179, 210, 202));
        const QPoint podium = frame.podium->mapTo(&frame.window, QPoint(frame.podium->width() / 2, 4));
        QCOMPARE(shot.pixelColor(podium), QColor(197, 127, 75));
    }

    void groupEditorGridAndRing_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::newRow("grid") << true << 6 << 2;
        QTest::newRow("ring") << false << 8 << 8;
    }
    void groupEditorGridAndRing()
    {
        QFETCH(bool, grid);
        QFETCH(int, count);
        QFETCH(int, columns);
        Frame frame(true);
        auto *editor = new GroupEditor;
        editor->resize(scaledInt(1360), scaledInt(660));
        frame.place(editor);
        editor->setDeskCount(count);
        editor->setArrangement(grid, columns);
        QVERIFY(Screenshots::showSettled(&frame.window));
        const QImage shot = Screenshots::shootFromOrigin(
            &frame.window, grid ? QStringLiteral("groupeditor_grid") : QStringLiteral("groupeditor_ring"));
        QVERIFY(!shot.isNull());
        // Desk 1's right half is in the desk colour (its number and icon sit further left).
        const SeatDesk *first = editor->desks().first();
        const QPoint origin = editor->mapToContent(QPoint(0, 0));
        const QPoint at(first->x + first->width - scaledInt(8) - origin.x(),
                        first->y + scaledInt(6) - origin.y());
        QCOMPARE(shot.pixelColor(editor->mapTo(&frame.window, at)), QColor(179, 210, 202));
    }

    void countPages()
    {
        Frame countFrame(false);
        auto *count = new TeamCountSelectPage(scaledInt(1360), scaledInt(660), nullptr);
        countFrame.place(count);
        count->setCurrentTeamCount(5);
        QVERIFY(Screenshots::showSettled(&countFrame.window));
        QVERIFY(!Screenshots::shootFromOrigin(&countFrame.window, QStringLiteral("teamcountpage")).isNull());

        Frame memberFrame(false);
        auto *members = new TeamMemberCountSelectPage(scaledInt(1360), scaledInt(660), nullptr);
        memberFrame.place(members);
        members->setMinimumMemberCount(7);
        QVERIFY(Screenshots::showSettled(&memberFrame.window));
        QVERIFY(!Screenshots::shootFromOrigin(&memberFrame.window, QStringLiteral("teammembercountpage"))
                     .isNull());
    }
};

QTEST_MAIN(TestSeatPagesX11)
#include "tst_seatpages_x11.moc"
