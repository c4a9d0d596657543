// Needs a real X server (run under xvfb-run): the wizard's member page with a half-filled team
// and its desk editor page as the window system shows them, kept as build artefacts.
#include "roster/seatmenu.h"
#include "roster/teammemberdisplaywidget.h"
#include "roster/teammemberselectpage.h"
#include "roster/teamseateditpage.h"
#include "screenshots.h"
#include "seatchartfixture.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace SeatChartFixture;

class TestTeamMemberSelectPageX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

    static QPoint deskCentre(const TeamMemberDisplayWidget *block, const SeatDesk *d)
    {
        return block->drawingOrigin() + QPoint(d->x + d->width / 2, d->y + d->height / 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        initScaleRates();
        loadRoster(*StudentData::instance());
    }

    void memberPageWithAHalfFilledTeam()
    {
        QWidget window;
        window.setStyleSheet(QStringLiteral("background-color: white;"));
        window.setGeometry(0, 0, scaledInt(1360), scaledInt(660));
        auto *page =
            new TeamMemberSelectPage(*StudentData::instance(), scaledInt(1360), scaledInt(660), &window);
        // Three of six desks taken, the first student leading, the fifth desk left empty.
        std::unique_ptr<SeatGroup> team(block(1, QStringLiteral("第1组"), 0, 0, {1001, 1002, 1003}, 1001));
        team->desks.at(4)->space = true;
        for (SeatDesk *d : team->desks) {
            if (d->student)
                d->student->name = StudentData::instance()->nameBySid(d->student->sid);
        }
        page->setSelectedStudents({1001, 1002, 1003});
        page->showTeam(team.get(), 12);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        // The teacher has tapped the third desk; the menu opens where the finger left, to its right.
        TeamMemberDisplayWidget *seats = page->seatBlock();
        const QPoint third = deskCentre(seats, team->desks.at(2));
        QTest::mouseClick(seats, Qt::LeftButton, {}, third);
        QTRY_VERIFY(seats->findChild<SeatMenu *>() && seats->findChild<SeatMenu *>()->isVisible());
        QTest::qWait(300);
        const QImage shot = Screenshots::shootFromOrigin(&window, QStringLiteral("memberpage"));
        QVERIFY(!shot.isNull());
        const auto colourAt = [&](const SeatDesk *d) {
            // Left edge of the desk, clear of the centred name.
            const QPoint p = seats->drawingOrigin() + QPoint(d->x + 6, d->y + d->height / 2);
            return shot.pixelColor(seats->mapTo(&window, p));
        };
        QCOMPARE(colourAt(team->desks.at(0)), QColor(238, 235, 223));
        QCOMPARE(colourAt(team->desks.at(2)), QColor(0x00, 0xBA, 0x7C));
        QCOMPARE(colourAt(team->desks.at(5)), QColor(179, 210, 202));
        QCOMPARE(colourAt(team->desks.at(4)), QColor(223, 223, 223));
        seats->findChild<SeatMenu *>()->close();
    }

    void deskEditorPage()
    {
        QWidget window;
        window.setStyleSheet(QStringLiteral("background-color: white;"));
        window.setGeometry(0, 0, scaledInt(1360), scaledInt(660));
        auto *page = new TeamSeatEditPage(scaledInt(1360), scaledInt(660), &window);
        page->setDeskLayout(1, 3, 2, 7);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QTest::qWait(300);
        QVERIFY(!Screenshots::shootFromOrigin(&window, QStringLiteral("deskeditorpage")).isNull());
    }
};

QTEST_MAIN(TestTeamMemberSelectPageX11)
#include "tst_teammemberselectpage_x11.moc"
