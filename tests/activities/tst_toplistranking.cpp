// The leaderboard's ordering without a screen: shared ranks, the direction each type filter
// gives, and how student counts add up to team rows.
#include "activities/toplistranking.h"

#include <QtTest>

namespace {

// A prop of 0 makes a praise badge and 1 a needs-improvement badge. The direction of the ranking
// follows from it.
Badge rankingBadge(int id, int prop)
{
    Badge badge;
    badge.id = id;
    badge.name = QStringLiteral("徽章%1").arg(id);
    badge.prop = prop;
    return badge;
}

// Praise 1, needs improvement 4, praise 2: the type filter lists them at indices 3, 4 and 5.
QList<Badge> rankingBadges()
{
    return {rankingBadge(1, 0), rankingBadge(4, 1), rankingBadge(2, 0)};
}

// One student holding a single badge worth the given points. With 0 points the badge is neither
// positive nor negative, so the two partial counts add up to 0 while badgeCount is 1. The rows of
// teamTallies_data use non-zero points, because that test checks that the partial counts add up.
StudentBadgeCount countOf(int sid, int points)
{
    StudentBadgeCount c;
    c.sid = sid;
    c.empName = QStringLiteral("学生%1").arg(sid);
    c.badgeCount = 1;
    c.positiveBadgeCount = points > 0 ? 1 : 0;
    c.negativeBadgeCount = points < 0 ? 1 : 0;
    c.bonusPoints = points;
    c.positivepoints = points > 0 ? points : 0;
    c.negativepoints = points < 0 ? points : 0;
    return c;
}

// Each entry: the team's id, then its members' sids.
QList<Team> teamsOf(const QList<QList<int>> &entries)
{
    QList<Team> teams;
    for (const QList<int> &entry : entries) {
        Team team;
        // An entry must not be empty, as its first number is taken as the team's id. An entry with
        // only that number gives a team without members.
        team.id = entry.first();
        team.name = QStringLiteral("第%1组").arg(team.id);
        for (int i = 1; i < entry.size(); ++i) {
            TeamMember member;
            member.sid = entry.at(i);
            team.members << member;
        }
        teams << team;
    }
    return teams;
}

} // namespace

class TestTopListRanking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sortsAndRanks_data()
    {
        // "points" are in the order of the reply, while "shown" and "ranks" are in the order after
        // sorting.
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QList<int>>("points");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<int>>("ranks");

        // Equal points share a rank and the next rank is skipped: 30, 20, 20, 10 gives 1, 2, 2, 4.
        QTest::newRow("all badges, a tie for second") << 0 << QList<int>{20, 10, 30, 20} << false
                                                      << QList<int>{30, 20, 20, 10} << QList<int>{1, 2, 2, 4};
        QTest::newRow("praise word keeps most first")
            << 1 << QList<int>{3, 9} << false << QList<int>{9, 3} << QList<int>{1, 2};
        // Upside down, the most negative total leads: -3, -3, -1.
        QTest::newRow("needs-improvement word: fewest first")
            << 2 << QList<int>{-1, -3, -3} << true << QList<int>{-3, -3, -1} << QList<int>{1, 1, 3};
        QTest::newRow("one praise badge")
            << 3 << QList<int>{1, 5, 5} << false << QList<int>{5, 5, 1} << QList<int>{1, 1, 3};
        // Index 4 is position 4 - 3 = 1 in the badge list, the badge with prop 1, so the ranking
        // is reversed and 0 points comes last.
        QTest::newRow("one needs-improvement badge")
            << 4 << QList<int>{-2, -6, 0} << true << QList<int>{-6, -2, 0} << QList<int>{1, 2, 3};
        // With three badges the last valid index is 5, so 9 finds no badge and the normal
        // direction applies.
        QTest::newRow("a badge past the list counts as praise")
            << 9 << QList<int>{-2, 4} << false << QList<int>{4, -2} << QList<int>{1, 2};
        QTest::newRow("all equal") << 0 << QList<int>{0, 0, 0} << false << QList<int>{0, 0, 0}
                                   << QList<int>{1, 1, 1};
        QTest::newRow("empty") << 0 << QList<int>{} << false << QList<int>{} << QList<int>{};
    }
    void sortsAndRanks()
    {
        QFETCH(int, typeIndex);
        QFETCH(QList<int>, points);
        QFETCH(bool, reversed);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, ranks);

        // The direction is checked first and the same value then drives the sort, so a wrong
        // direction is reported here and not as a puzzling order further down.
        QCOMPARE(TopListRanking::reversedRanking(typeIndex, rankingBadges()), reversed);
        QList<StudentBadgeCount> rows;
        for (int i = 0; i < points.size(); ++i)
            rows << countOf(i + 1, points.at(i));
        TopListRanking::sortBadgeCounts(rows, reversed);
        QList<int> sorted;
        for (const StudentBadgeCount &row : rows)
            sorted << row.bonusPoints;
        QCOMPARE(sorted, shown);
        // ranks() gets keys that are already sorted and is not told the direction, so it has to
        // work for rising and falling lists alike.
        QCOMPARE(TopListRanking::ranks(sorted), ranks);
    }

    void progressIsRankedByIncrease()
    {
        QList<ProgressRank> rows;
        // The tied 9s are apart in the input, so sharing rank 1 depends on the sort having brought
        // them together.
        for (int inc : {4, 9, -2, 9}) {
            ProgressRank r;
            r.incPoint = inc;
            rows << r;
        }
        TopListRanking::sortProgress(rows);
        QList<int> keys;
        for (const ProgressRank &r : rows)
            keys << r.incPoint;
        // The parentheses around the braced list keep the macro from splitting it at its commas.
        QCOMPARE(keys, (QList<int>{9, 9, 4, -2}));
        QCOMPARE(TopListRanking::ranks(keys), (QList<int>{1, 1, 3, 4}));
    }

    // The progress board lists praise badges only: its items count among them.
    void progressBadgeSkipsNeedsImprovement()
    {
        // Needs-improvement badges sit before and between the praise ones, so counting over the
        // full list would pick the wrong badge: item 2 must give badge 2, at position 3 here.
        const QList<Badge> badges = {rankingBadge(4, 1), rankingBadge(1, 0), rankingBadge(5, 1),
                                     rankingBadge(2, 0)};
        // Item 0 stands for all badges and gives id 0. Item 3 lies past the two praise badges and
        // gives 0 as well.
        QCOMPARE(TopListRanking::progressBadgeId(0, badges), 0);
        QCOMPARE(TopListRanking::progressBadgeId(1, badges), 1);
        QCOMPARE(TopListRanking::progressBadgeId(2, badges), 2);
        QCOMPARE(TopListRanking::progressBadgeId(3, badges), 0);
    }

    void teamTallies_data()
    {
        // Each entry is a team id followed by its members' sids. Entries and students are separate
        // lists, so a member may be missing from the counts and a counted student may be in no
        // team.
        QTest::addColumn<QList<QList<int>>>("entries");
        QTest::addColumn<QList<int>>("sids");
        QTest::addColumn<QList<int>>("points");
        // Per tally: team id, summed points, summed badges.
        QTest::addColumn<QList<QList<int>>>("tallies");

        const QList<QList<int>> two = {{7, 1, 2}, {8, 3, 4}};
        // Student 3 comes first in the reply, so team 8 leads although team 7 heads the team list.
        // Team 8 gets 5 - 1 = 4 and team 7 gets 2 + 3 = 5; the tallies are not yet sorted by
        // points.
        QTest::newRow("members add up, teams in order of first appearance")
            << two << QList<int>{3, 1, 4, 2} << QList<int>{5, 2, -1, 3}
            << QList<QList<int>>{{8, 4, 2}, {7, 5, 2}};
        // Student 1's 6 points go to team 7 alone, which leaves team 8 with student 2's 4 points
        // and one badge.
        QTest::newRow("a student in two teams counts for the first")
            << QList<QList<int>>{{7, 1}, {8, 1, 2}} << QList<int>{1, 2} << QList<int>{6, 4}
            << QList<QList<int>>{{7, 6, 1}, {8, 4, 1}};
        // Student 9 has no count, so team 8 is absent from the result and does not appear with
        // zeros.
        QTest::newRow("a team without members in the reply has no row")
            << QList<QList<int>>{{7, 1}, {8, 9}} << QList<int>{1} << QList<int>{2}
            << QList<QList<int>>{{7, 2, 1}};
        QTest::newRow("students of no team are left out")
            << two << QList<int>{5, 1} << QList<int>{10, 1} << QList<QList<int>>{{7, 1, 1}};
        // Adding 5 to the largest 32-bit int would overflow, which is undefined for signed numbers
        // in C++. The sum stays at the limit while the badge count still reaches 2.
        QTest::newRow("points at the end of the range are held there, not wrapped")
            << QList<QList<int>>{{7, 1, 2}} << QList<int>{1, 2} << QList<int>{2147483647, 5}
            << QList<QList<int>>{{7, 2147483647, 2}};
        QTest::newRow("no team list, no rows")
            << QList<QList<int>>{} << QList<int>{1, 2} << QList<int>{1, 2} << QList<QList<int>>{};
    }
    void teamTallies()
    {
        QFETCH(QList<QList<int>>, entries);
        const QList<Team> teams = teamsOf(entries);
        QFETCH(QList<int>, sids);
        QFETCH(QList<int>, points);
        QFETCH(QList<QList<int>>, tallies);

        QList<StudentBadgeCount> counts;
        for (int i = 0; i < sids.size(); ++i)
            counts << countOf(sids.at(i), points.at(i));
        const QList<StudentBadgeCount> out = TopListRanking::teamTallies(teams, counts);
        QList<QList<int>> got;
        for (const StudentBadgeCount &t : out) {
            // In a tally, sid carries the team's id and empName the team's name.
            got << QList<int>{t.sid, t.bonusPoints, t.badgeCount};
            const auto team =
                std::find_if(teams.cbegin(), teams.cend(), [&t](const Team &x) { return x.id == t.sid; });
            // Must come before the name is read, because team is dereferenced right after.
            QVERIFY(team != teams.cend());
            QCOMPARE(t.empName, team->name);
            // The parts must still add up to the total after summing, also where the total is held
            // at its limit.
            QCOMPARE(t.positivepoints + t.negativepoints, t.bonusPoints);
            QCOMPARE(t.positiveBadgeCount + t.negativeBadgeCount, t.badgeCount);
        }
        QCOMPARE(got, tallies);
    }
};

// Nothing here needs a widget, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestTopListRanking)
#include "tst_toplistranking.moc"
