// The phone-driven team-score window: whole lists, single teams, a new question's reset and the
// fade-in that waits for teams.
#include "cloud/teaminfo.h"
#include "foundation/scale.h"
#include "quiz/basketwidget.h"
#include "quiz/groupresultwindow2.h"
#include "quiz/rockethistogramwidget.h"
#include "quiz/rocketwidget.h"
#include "quiz/teaminfoparser.h"

#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QtTest>

#include <memory>

namespace {

// The records as the hub has them: parsed from the phone's JSON, owned and freed by the caller.
QList<TeamInfo *> parsed(const QString &json)
{
    // A parse failure ends the whole run through qFatal, so no test goes on with an empty or
    // partly filled list.
    QList<TeamInfo *> out;
    if (!parseTeamInfos(json, out))
        qFatal("bad test JSON");
    return out;
}

// The list order is neither by rank nor by score: ranks run 3, 1, 2 and totals 5, 12, 0. The tests
// count on this order, so team 2 is index 1 in both the records and the columns.
const char *const kThreeTeams = R"([
    {"teamId":1,"rank":3,"teamName":"甲组","totalScore":5,"currentScore":1,"hasCompleted":false},
    {"teamId":2,"rank":1,"teamName":"乙组","totalScore":12,"currentScore":2,"hasCompleted":false},
    {"teamId":3,"rank":2,"teamName":"丙组","totalScore":0,"currentScore":0,"hasCompleted":false}])";

// The unique_ptr owns the window, so delete-on-close is switched off; otherwise a close would free
// it a second time. The parsed records are freed before the window is returned, so every test
// built on it runs on what the window kept for itself.
std::unique_ptr<GroupResultWindow2> windowWithThreeTeams()
{
    auto window = std::make_unique<GroupResultWindow2>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QList<TeamInfo *> teams = parsed(QString::fromUtf8(kThreeTeams));
    window->setTeamInfos(teams, QStringLiteral("auto"));
    qDeleteAll(teams);
    return window;
}

// The totals as drawn, in column order. Tests compare them apart from the window's records,
// because the two may differ after a partial update.
QList<int> columnValues(const GroupResultWindow2 &window)
{
    QList<int> values;
    for (RocketWidget *rocket : window.chart()->rockets())
        values << rocket->value();
    return values;
}

} // namespace

class TestGroupResultWindow2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the compiled-in resources by hand, which Qt needs when they are linked from a
        // static library.
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
    }

    void layout()
    {
        const auto window = windowWithThreeTeams();
        QCOMPARE(window->size(), QSize(560, 560));
        // Five pixels are left on each side (5 + 550 + 5 = 560), and the chart ends at y 515, five
        // above the title.
        QCOMPARE(window->chart()->geometry(), QRect(5, 5, 550, 510));
        auto *title = window->findChild<QLabel *>(QStringLiteral("title"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("分组教学小组得分"));
        QCOMPARE(title->geometry(), QRect(0, 520, 560, 30));
        QCOMPARE(window->teams().size(), 3);
        QCOMPARE(window->teams().at(1).teamName, QStringLiteral("乙组"));
        QCOMPARE(columnValues(*window), (QList<int>{5, 12, 0}));
    }

    void setTeamInfos_data()
    {
        QTest::addColumn<QString>("json");
        // Whether the chart replaces its rocket widgets or keeps the same objects and only changes
        // their values.
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<QList<int>>("windowTotals");
        QTest::addColumn<QList<int>>("columns");

        // Known teams only: the chart shows the new values, the window's records stay.
        QTest::newRow("subset of the known teams")
            << R"([{"teamId":2,"totalScore":20,"currentScore":8,"hasCompleted":true}])" << false
            << QList<int>{5, 12, 0} << QList<int>{5, 20, 0};
        // Totals 4, 6, 12 arrive for teams 3, 1, 2 and must show as 6, 12, 4: values are matched
        // by teamId, not by position.
        QTest::newRow("all known teams, other order")
            << R"([{"teamId":3,"totalScore":4},{"teamId":1,"totalScore":6},{"teamId":2,"totalScore":12}])"
            << false << QList<int>{5, 12, 0} << QList<int>{6, 12, 4};
        // One team it does not know: it takes the list as it stands.
        QTest::newRow("a new team") << R"([{"teamId":1,"totalScore":7},{"teamId":4,"totalScore":2}])" << true
                                    << QList<int>{7, 2} << QList<int>{7, 2};
    }

    void setTeamInfos()
    {
        QFETCH(QString, json);
        QFETCH(bool, rebuilt);
        QFETCH(QList<int>, windowTotals);
        QFETCH(QList<int>, columns);

        const auto window = windowWithThreeTeams();
        const QList<RocketWidget *> before = window->chart()->rockets();
        QList<TeamInfo *> teams = parsed(json);
        window->setTeamInfos(teams, QStringLiteral("auto"));
        // The caller frees its records at once; the window must not need them.
        qDeleteAll(teams);
        teams.clear();

        // This compares widget pointers. In the rebuilt row the list also shrinks from three to
        // two, so it differs even if a new widget reuses an old address.
        QCOMPARE(window->chart()->rockets() != before, rebuilt);
        QList<int> totals;
        for (const TeamInfo &t : window->teams())
            totals << t.totalScore;
        QCOMPARE(totals, windowTotals);
        QCOMPARE(columnValues(*window), columns);
    }

    void setTeamResult()
    {
        const auto window = windowWithThreeTeams();
        window->setTeamResult(2, 1, 30, 5, true, QStringLiteral("auto"));
        const TeamInfo &two = window->teams().at(1);
        QCOMPARE(two.rank, 1);
        QCOMPARE(two.totalScore, 30);
        QCOMPARE(two.currentScore, 5);
        QCOMPARE(two.hasCompleted, true);
        QCOMPARE(columnValues(*window), (QList<int>{5, 30, 0}));
        // The basket carries the current score, 5, while the rocket under test above carries the
        // total, 30.
        QCOMPARE(window->chart()->baskets().at(1)->currentText(), QStringLiteral("5"));

        // An unknown team changes no record and no column.
        window->setTeamResult(8, 1, 50, 5, true, QStringLiteral("auto"));
        QCOMPARE(window->teams().size(), 3);
        QCOMPARE(columnValues(*window), (QList<int>{5, 30, 0}));
    }

    void resetScores()
    {
        const auto window = windowWithThreeTeams();
        // Team 2 completes: its ball rests on its column.
        window->setTeamResult(2, 1, 15, 3, true, QStringLiteral("auto"));
        BasketWidget *basket = window->chart()->baskets().at(1);
        // Waits until the basket has no animation group left, so the position read next is the
        // resting one. Being below 0 at that point is what gives the later check for y 0 its
        // meaning.
        QTRY_VERIFY(basket->findChildren<QSequentialAnimationGroup *>().isEmpty());
        QVERIFY(basket->y() > 0);

        window->resetScores();
        for (const TeamInfo &t : window->teams()) {
            QCOMPARE(t.currentScore, 0);
            QCOMPARE(t.hasCompleted, false);
        }
        // The reset clears only the per-question state; the total of 15 stays on the column and on
        // the basket.
        QCOMPARE(columnValues(*window), (QList<int>{5, 15, 0}));
        QCOMPARE(basket->y(), 0);
        QCOMPARE(basket->isHighlighted(), false);
        QCOMPARE(basket->currentText(), QStringLiteral("0"));
        QCOMPARE(basket->totalText(), QStringLiteral("15"));
    }

    void showAnimation()
    {
        GroupResultWindow2 empty;
        // This window lives on the stack, so Qt must not delete it on close.
        empty.setAttribute(Qt::WA_DeleteOnClose, false);
        empty.showAnimation();
        QVERIFY(!empty.isVisible());
        QVERIFY(empty.findChildren<QPropertyAnimation *>().isEmpty());

        const auto window = windowWithThreeTeams();
        window->showAnimation();
        QVERIFY(window->isVisible());
        // The fade is looked up as a child of the window straight after the start, since it is
        // gone once it has run.
        const auto fades = window->findChildren<QPropertyAnimation *>();
        QCOMPARE(fades.size(), 1);
        QCOMPARE(fades.first()->propertyName(), QByteArray("windowOpacity"));
        QCOMPARE(fades.first()->duration(), 1000);
        QCOMPARE(fades.first()->keyValueAt(0).toDouble(), 0.0);
        QCOMPARE(fades.first()->keyValueAt(1).toDouble(), 1.0);
        // The default wait of five seconds leaves ample room for the one-second fade.
        QTRY_VERIFY(window->findChildren<QPropertyAnimation *>().isEmpty());
    }

    // Zoomed to fill the screen, a new team list is laid out at the design size and scaled once.
    void newTeamsWhileZoomed()
    {
        const auto window = windowWithThreeTeams();
        // Shown before resizing because Qt holds back a hidden widget's resize event until it is
        // shown.
        window->show();
        // Twice the design size of 560, so the chart's 5, 5, 550, 510 becomes 10, 10, 1100, 1020.
        window->resize(1120, 1120);
        QCOMPARE(window->chart()->geometry(), QRect(10, 10, 1100, 1020));
        QList<TeamInfo *> teams = parsed(R"([{"teamId":9,"teamName":"新组","totalScore":1}])");
        window->setTeamInfos(teams, QStringLiteral("auto"));
        qDeleteAll(teams);
        // The new list must leave the zoomed chart as it was; scaling it again would give a width
        // of 2200.
        QCOMPARE(window->chart()->geometry(), QRect(10, 10, 1100, 1020));
        // One team centred on the 550-wide design chart, then doubled.
        QCOMPARE(window->chart()->rockets().first()->geometry(), QRect(2 * 241, 200, 80, 520));
    }
};

QTEST_MAIN(TestGroupResultWindow2)
#include "tst_groupresultwindow2.moc"
