// Needs a real X server (run under xvfb-run): the team-score side panel with four teams after a
// question's points were committed, and the phone-driven team-score window, kept as build
// artefacts named after the screen width.
#include "../roster/rostercloud.h"
#include "../roster/teamfixture.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/team.h"
#include "cloud/teaminfo.h"
#include "quiz/basketwidget.h"
#include "quiz/groupresultwindow2.h"
#include "quiz/rockethistogramwidget.h"
#include "quiz/rocketwidget.h"
#include "quiz/teaminfoparser.h"
#include "quiz/tgroupresultwindow2.h"
#include "quiz/tgroupwindowmgr.h"
#include "screenshots.h"
#include "shell/rightedgeplacement.h"
#include "testwaits.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QSequentialAnimationGroup>

namespace {

// The chart counts as at rest when no rocket flies, no basket has an animation group among its
// children and no "scoreDelta" label is left. The tests poll this before taking a picture, since a
// shot taken earlier could catch a half-finished movement.
bool settled(const RocketHistogramWidget *chart)
{
    for (RocketWidget *r : chart->rockets()) {
        if (r->isFlying())
            return false;
    }
    for (BasketWidget *b : chart->baskets()) {
        if (!b->findChildren<QSequentialAnimationGroup *>().isEmpty())
            return false;
    }
    return chart->findChildren<QLabel *>(QStringLiteral("scoreDelta")).isEmpty();
}

// Scans row by row and stops at the first pixel whose three channels each differ by less than 8.
// For QColor(51, 255, 204) a red of 58 still matches and 59 does not. An empty image gives false.
bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8 &&
                qAbs(c.blue() - colour.blue()) < 8)
                return true;
        }
    }
    return false;
}

// Whether the ball's orange shows somewhere in the area.
bool showsBall(const QImage &image, const QRect &area)
{
    // QRect::bottom() and right() are the last row and column inside the area, hence <= in both
    // loops. The area is in image coordinates.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The upper bound on green and the one on blue keep bright backgrounds out: white
            // (255, 255, 255) fails both, pure yellow (255, 255, 0) fails on green.
            if (c.red() > 220 && c.green() > 100 && c.green() < 210 && c.blue() < 120)
                return true;
        }
    }
    return false;
}

// The ids 21 to 24 must match the records built in sidePanel(), and the sids are what it looks
// teams up by. Team 21 has two members so that one team can earn two points in a question.
const QByteArray kFourTeams = R"json({"code":0,"msg":"","datas":[
    {"id":21,"name":"火箭队","member":[{"sid":101001,"studentName":"刘佳怡","role":1},
                                     {"sid":101002,"studentName":"黄可馨","role":0}]},
    {"id":22,"name":"飞鹰组","member":[{"sid":101003,"studentName":"周欣怡","role":1}]},
    {"id":23,"name":"星辰","member":[{"sid":101004,"studentName":"马一诺","role":1}]},
    {"id":24,"name":"探索者小队","member":[{"sid":101005,"studentName":"郭天佑","role":1}]}
]})json";

} // namespace

// Qt Test runs the slots in the order they are declared, after initTestCase() has signed in,
// loaded the teams and put up the backdrop. sidePanel() works on the shared mTeamScores and clears
// it away at its end; phoneWindow() builds its own window from parsed JSON.
class TestTeamScoresX11 : public QObject
{
    Q_OBJECT
    // The real team-score side panel.
    TGroupWindowMgr mTeamScores;
    std::unique_ptr<RosterCloud> mCloud;
    std::unique_ptr<QWidget> mDesktop;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // On another platform plugin the run ends here, because a failure in initTestCase() skips
        // the remaining tests.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mCloud = std::make_unique<RosterCloud>();
        Screenshots::useRunScreen(mCloud->env().dataFile(QStringLiteral("settings.ini")));
        QVERIFY(mCloud->login(false));
        QVERIFY(TeamFixture::loadTeams(mCloud->platform(), kFourTeams));

        // A bright desktop behind the translucent windows, as a teacher's slides would be.
        mDesktop.reset(Screenshots::newDesktop());
        QVERIFY(QTest::qWaitForWindowExposed(mDesktop.get(), kWindowWaitMs));
    }

    void sidePanel()
    {
        // The list holds pointers into this vector, so it must not grow once they are taken, and
        // it has to outlive their use.
        QVector<TeamInfo> records(4);
        const QStringList names{"火箭队", "飞鹰组", "星辰", "探索者小队"};
        const QList<int> totals{12, 7, 20, 0};
        QList<TeamInfo *> list;
        for (int i = 0; i < 4; ++i) {
            records[i].teamId = 21 + i;
            records[i].teamName = names.at(i);
            records[i].totalScore = totals.at(i);
            list << &records[i];
        }
        TGroupWindowMgr *mgr = &mTeamScores;
        mgr->setData(list);
        mgr->Expand();
        TGroupResultWindow2 *panel = mgr->panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel, kWindowWaitMs));
        mgr->Expand();
        // Waits until the slide is over, so that the panel's geometry and the later shot belong to
        // its resting place.
        QTRY_VERIFY(!panel->slideAnimation());

        // One question: two of 火箭队 and the one of 星辰 answered right; a point for each one's team.
        mgr->clearCurrentScores();
        const QList<Team> classTeams = PlatMgr::instance()->classes()->current_team_data();
        // 101001 and 101002 both belong to team 21, and 101004 to team 23. The totals therefore go
        // from 12 to 14 and from 20 to 21, while teams 22 and 24 earn nothing.
        for (int sid : {101001, 101002, 101004})
            mgr->addScore(Team::idOfMember(classTeams, sid), 1);
        mgr->commitScores(QStringLiteral("manual"));
        // The totals must be up to date as soon as commitScores() returns; just the chart is given
        // time to catch up.
        QCOMPARE(panel->teams().at(0).totalScore, 14);
        QCOMPARE(panel->teams().at(2).totalScore, 21);
        QTRY_VERIFY_WITH_TIMEOUT(settled(panel->chart()), 10000);
        const QImage shot =
            Screenshots::shootRect(panel->frameGeometry(), QStringLiteral("team_score_panel"));
        QVERIFY(hasColour(shot, QColor(51, 255, 204)));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The panel ends right beside the handle column. With a 1920 px screen and a 40 px column,
        // its last pixel column would be 1879, leaving 1880 to 1919 free. The sum takes the screen
        // to start at x = 0.
        QCOMPARE(panel->frameGeometry().right(),
                 screen.width() - RightEdgePlacement::handleColumnWidth() - 1);

        mgr->Contract();
        QTRY_VERIFY(!panel->slideAnimation());
        // The rectangle is measured from the screen's right edge and not from the panel's x, so it
        // covers the full panel width there wherever the collapsed panel sits.
        Screenshots::shootRect(
            QRect(screen.width() - panel->width(), panel->y(), panel->width(), panel->height()),
            QStringLiteral("team_score_panel_collapsed"));
        // Clears the panel away so that it cannot cover the window phoneWindow() photographs at
        // the same side of the screen.
        mgr->reset();
        panel->hide();
    }

    void phoneWindow()
    {
        QList<TeamInfo *> teams;
        QVERIFY(parseTeamInfos(QStringLiteral(R"([
            {"teamId":1,"rank":2,"teamName":"第一组","totalScore":18,"currentScore":3,"hasCompleted":true},
            {"teamId":2,"rank":1,"teamName":"第二组","totalScore":26,"currentScore":5,"hasCompleted":false},
            {"teamId":3,"rank":4,"teamName":"第三组","totalScore":4,"currentScore":0,"hasCompleted":false},
            {"teamId":4,"rank":3,"teamName":"第四组","totalScore":11,"currentScore":2,"hasCompleted":true},
            {"teamId":5,"rank":5,"teamName":"第五组","totalScore":0,"currentScore":0,"hasCompleted":false}])"),
                               teams));
        // The QPointer turns null when the window is deleted, which is how the last check sees
        // that closing has finished.
        QPointer<GroupResultWindow2> window = new GroupResultWindow2;
        window->setTeamInfos(teams, QStringLiteral("auto"));
        // The records go as soon as they are handed over, so the window has to work from its own
        // copies from here on.
        qDeleteAll(teams);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Since right() is the last pixel inside, the 1 is needed to sit flush: in an area from 0
        // to 1919, a 500 px window goes to x = 1420 and ends at 1919.
        window->move(available.right() + 1 - window->width(), available.top() + available.height() / 4);
        window->showAnimation();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        // 第四组 finishes with two more points: its ball rests on its column.
        window->setTeamResult(4, 3, 13, 4, true, QStringLiteral("auto"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(window->chart()), 10000);
        // A fixed wait on top of settled(), which looks at just the rockets, the baskets'
        // animation groups and the score labels.
        QTest::qWait(1100);
        const QImage shot =
            Screenshots::shootRect(window->frameGeometry(), QStringLiteral("group_result_window"));
        QVERIFY(hasColour(shot, QColor(51, 255, 204)));
        // The completed team's ball shows in full where it landed, on its column.
        BasketWidget *basket = window->chart()->baskets().at(3);
        QVERIFY(basket->y() > 0);
        // Mapped to window coordinates to be used on the shot. The two agree as long as the window
        // has no frame around it, because the shot starts at the frame's corner.
        const QRect landed(basket->mapTo(window, QPoint(0, 0)), basket->size());
        QVERIFY(showsBall(shot, landed));
        // The same rectangle pushed up to the window's top edge must hold no ball: a basket landed
        // at y = 120 is looked for at y = 0 too. This catches a ball that is drawn but has not
        // come down.
        QVERIFY(!showsBall(shot, landed.translated(0, -landed.y())));
        window->closeAnimation();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
    }
};

QTEST_MAIN(TestTeamScoresX11)
#include "tst_teamscores_x11.moc"
