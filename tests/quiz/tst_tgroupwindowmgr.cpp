// The team-score side panel through its manager, with the class's teams loaded from the fake
// platform on loopback: placement and sliding, points of a question, and lists from the group
// competition and the roster.
#include "../roster/rostercloud.h"
#include "../roster/teamfixture.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/team.h"
#include "cloud/teaminfo.h"
#include "foundation/ilabel.h"
#include "quiz/basketwidget.h"
#include "quiz/quizfeatures.h"
#include "quiz/rockethistogramwidget.h"
#include "quiz/rocketwidget.h"
#include "quiz/tgroupresultwindow2.h"
#include "quiz/tgroupwindowmgr.h"
#include "roster/groupselector.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/rightedgeplacement.h"
#include "shell/teamscoreboard.h"
#include "teamrecords.h"

#include <QPropertyAnimation>
#include <QPushButton>

using TeamRecords::pointers;
using TeamRecords::team;

namespace {

// 1920 x 1080 with the 40-pixel status strip: the panel's y is 1040 - 325.
constexpr int kW = 1920;
constexpr int kY = 1040 - 325;

// Where the open panel stands: its right edge clear of the edge handle's column.
QPoint opened()
{
    return QPoint(kW - RightEdgePlacement::handleColumnWidth() - 428, kY);
}

QString totals(const QList<TeamInfo> &teams)
{
    QStringList parts;
    for (const TeamInfo &t : teams)
        parts << QStringLiteral("%1:%2/%3").arg(t.teamId).arg(t.totalScore).arg(t.currentScore);
    return parts.join(QLatin1Char(' '));
}

// What the chart shows: id, column value and the basket's two numbers per team.
QString shown(const RocketHistogramWidget *chart)
{
    QStringList parts;
    for (int i = 0; i < chart->teams().size(); ++i)
        parts << QStringLiteral("%1:%2/%3")
                     .arg(chart->teams().at(i).teamId)
                     .arg(chart->rockets().at(i)->value())
                     .arg(chart->baskets().at(i)->currentText());
    return parts.join(QLatin1Char(' '));
}

bool anyFlying(const RocketHistogramWidget *chart)
{
    for (RocketWidget *r : chart->rockets()) {
        if (r->isFlying())
            return true;
    }
    return false;
}

} // namespace

class TestTGroupWindowMgr : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    // The quiz provides the manager itself as the team-score board.
    static TGroupWindowMgr &manager()
    {
        return dynamic_cast<TGroupWindowMgr &>(*featureInterface<TeamScoreBoard>());
    }
    TGroupResultWindow2 *panel() { return manager().panel(); }

    // A right answer of the student, as the quick question counts it: a point for the student's
    // team among the class's teams.
    static void answerRight(int sid)
    {
        const int team = Team::idOfMember(PlatMgr::instance()->classes()->current_team_data(), sid);
        if (team >= 0)
            manager().addScore(team, 1);
    }

    // Teams 11 and 12 of the class, and 14, which the class does not have.
    void loadPanel()
    {
        QVector<TeamInfo> records{team(11, QStringLiteral("甲组"), 3, 1), team(12, QStringLiteral("乙组"), 0),
                                  team(14, QStringLiteral("丁组"), 1)};
        manager().setData(pointers(records));
    }

private Q_SLOTS:
    void initTestCase()
    {
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        // 甲组 11: 101001..101005; 乙组 12: 101006, 999001, 101007; 丙组 13: 999002, 999003.
        QVERIFY(TeamFixture::loadTeams(mCloud->platform(), TeamFixture::threeTeams()));
        QCOMPARE(PlatMgr::instance()->classes()->current_team_data().size(), 3);
        QuizFeatures::install(*FeatureRegistry::instance());
    }

    void cleanupTestCase() { FeatureRegistry::instance()->clear(); }

    // Runs first: the panel as the manager makes it.
    void placement()
    {
        TGroupResultWindow2 *p = panel();
        QCOMPARE(p->size(), QSize(428, 325));
        QCOMPARE(p->pos(), opened());
        QVERIFY(!p->isVisible());
        QVERIFY(p->isExpanded());

        // Drawing in a hidden panel does nothing: the teacher panel does it every time it slides in.
        featureInterface<TeamScoreBoard>()->contract();
        QVERIFY(!p->isVisible());
        QVERIFY(!p->slideAnimation());
        QCOMPARE(p->pos(), opened());
        QVERIFY(p->isExpanded());

        // Shown where an opened panel stands.
        manager().Expand();
        QVERIFY(p->isVisible());
        QVERIFY(!p->slideAnimation());
        QCOMPARE(p->pos(), opened());
        // The chart and its frame are scaled to the small panel; the arrow keeps its size.
        const float sx = 428.0f / 560.0f;
        const float sy = 325.0f / 560.0f;
        QCOMPARE(p->chart()->geometry(), QRect(int(58 * sx), int(5 * sy), int(497 * sx), int(510 * sy)));
        QCOMPARE(p->arrowButton()->geometry(), QRect(0, 150, 40, 40));

        // Drawn in to the arrow strip, and again from there to the same place.
        featureInterface<TeamScoreBoard>()->contract();
        QVERIFY(!p->isExpanded());
        QVERIFY(p->slideAnimation());
        QCOMPARE(p->slideAnimation()->duration(), 1000);
        const QPoint collapsed(kW + 10 - 53, kY);
        QCOMPARE(p->slideAnimation()->endValue().toPoint(), collapsed);
        QTRY_COMPARE(p->pos(), collapsed);
        featureInterface<TeamScoreBoard>()->contract();
        QCOMPARE(p->slideAnimation()->endValue().toPoint(), collapsed);
        QTRY_VERIFY(!p->slideAnimation());
        QCOMPARE(p->pos(), collapsed);

        // Opened on a shown panel: it slides back to the same place.
        manager().Expand();
        QVERIFY(p->isExpanded());
        QCOMPARE(p->slideAnimation()->endValue().toPoint(), opened());
        QTRY_COMPARE(p->pos(), opened());

        // The arrow toggles between the two.
        QTest::mouseClick(p->arrowButton(), Qt::LeftButton);
        QVERIFY(!p->isExpanded());
        QTRY_COMPARE(p->pos(), collapsed);
        QTest::mouseClick(p->arrowButton(), Qt::LeftButton);
        QVERIFY(p->isExpanded());
        QTRY_COMPARE(p->pos(), opened());
    }

    void questionPoints()
    {
        loadPanel();
        TGroupResultWindow2 *p = panel();
        const QString loaded = QStringLiteral("11:3/1 12:0/0 14:1/0");
        QCOMPARE(totals(p->teams()), loaded);
        QCOMPARE(shown(p->chart()), loaded);

        // No commit without a clear first.
        manager().commitScores(QStringLiteral("manual"));
        QCOMPARE(shown(p->chart()), loaded);
        QVERIFY(!anyFlying(p->chart()));

        manager().clearCurrentScores();
        QVERIFY(p->isPending());
        QCOMPARE(totals(p->teams()), QStringLiteral("11:3/0 12:0/0 14:1/0"));
        // Not told yet.
        QCOMPARE(shown(p->chart()), loaded);

        // In no team; in a team the panel does not show; in 乙组 with a student who left.
        answerRight(424242);
        answerRight(999002);
        QCOMPARE(totals(p->teams()), QStringLiteral("11:3/0 12:0/0 14:1/0"));
        // Two right answerers of 甲组 and one of 乙组.
        answerRight(101001);
        answerRight(101004);
        answerRight(999001);
        QCOMPARE(totals(p->teams()), QStringLiteral("11:5/2 12:1/1 14:1/0"));
        QCOMPARE(shown(p->chart()), loaded);

        manager().commitScores(QStringLiteral("manual"));
        QVERIFY(!p->isPending());
        QCOMPARE(shown(p->chart()), QStringLiteral("11:5/2 12:1/1 14:1/0"));
        QVERIFY(p->chart()->rockets().at(0)->isFlying());
        QVERIFY(p->chart()->rockets().at(1)->isFlying());
        QVERIFY(!p->chart()->rockets().at(2)->isFlying());
        QTRY_VERIFY(!anyFlying(p->chart()));

        // A second commit after one clear tells the chart nothing more.
        answerRight(101002);
        manager().commitScores(QStringLiteral("manual"));
        QCOMPARE(totals(p->teams()), QStringLiteral("11:6/3 12:1/1 14:1/0"));
        QCOMPARE(shown(p->chart()), QStringLiteral("11:5/2 12:1/1 14:1/0"));
    }

    void competitionLists()
    {
        loadPanel();
        TGroupResultWindow2 *p = panel();
        const QList<RocketWidget *> rockets = p->chart()->rockets();

        // A list with a team the chart does not show: the panel keeps the list, the chart updates
        // the teams it has and leaves the new one out until the next full load.
        QVector<TeamInfo> round{team(11, QStringLiteral("甲组"), 9, 6),
                                team(15, QStringLiteral("戊组"), 4, 4)};
        manager().updateData(pointers(round), QStringLiteral("manual"));
        round.clear();
        QCOMPARE(totals(p->teams()), QStringLiteral("11:9/6 15:4/4"));
        QCOMPARE(p->chart()->rockets(), rockets);
        QCOMPARE(shown(p->chart()), QStringLiteral("11:9/6 12:0/0 14:1/0"));
        QVERIFY(rockets.first()->isFlying());

        // After a logout the panel is empty and parked beyond the edge, still shown; the next
        // list loads the chart whole.
        featureInterface<TeamScoreBoard>()->reset();
        QVERIFY(p->teams().isEmpty());
        QCOMPARE(p->pos(), QPoint(kW, kY));
        QVERIFY(p->isVisible());
        QVector<TeamInfo> fresh{team(12, QStringLiteral("乙组"), 2), team(15, QStringLiteral("戊组"), 4)};
        manager().updateData(pointers(fresh), QStringLiteral("manual"));
        QCOMPARE(shown(p->chart()), QStringLiteral("12:2/0 15:4/0"));
        QVERIFY(!anyFlying(p->chart()));

        // The next slide-in of the teacher panel brings it back to the arrow strip.
        featureInterface<TeamScoreBoard>()->contract();
        QTRY_COMPARE(p->pos(), QPoint(kW + 10 - 53, kY));
    }

    // The roster's team view hands its totals over and frees its records.
    void rosterTotals()
    {
        auto *a = new TeamInfo(team(11, QStringLiteral("甲组"), 12));
        auto *b = new TeamInfo(team(13, QStringLiteral("丙组"), 7));
        featureInterface<TeamScoreBoard>()->setData({a, b});
        delete a;
        delete b;
        QCOMPARE(shown(panel()->chart()), QStringLiteral("11:12/0 13:7/0"));
        QCOMPARE(panel()->chart()->nameLabels().at(1)->text(), QStringLiteral("丙\n组"));
    }

    // Closed by the window system, the panel comes back fresh rather than leaving a dangling one.
    void closedPanelIsMadeAgain()
    {
        QPointer<TGroupResultWindow2> old = panel();
        old->close();
        QTRY_VERIFY(old.isNull());
        manager().Expand();
        TGroupResultWindow2 *p = panel();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QCOMPARE(p->pos(), opened());
        QVERIFY(p->teams().isEmpty());
    }
};

QTEST_MAIN(TestTGroupWindowMgr)
#include "tst_tgroupwindowmgr.moc"
