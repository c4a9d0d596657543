// The group competition's points without a screen: the quantities per number of teams, the task
// ranking and the buzzer win, the judgements with their clamps, praise and criticise, and the
// bookkeeping of uploads, by which a point leaves the pending ones only once the platform took it.
#include "activities/groupcompetescoring.h"
#include "cloud/teamcompeteresult.h"
#include "cloud/teaminfo.h"

#include <QtTest>

namespace {

// n teams with ids 301.., three members each: sids 1000 * (team + 1) + 1..3.
QList<Team> makeTeams(int n)
{
    QList<Team> teams;
    for (int i = 0; i < n; ++i) {
        Team t;
        t.id = 301 + i;
        t.name = QStringLiteral("第%1组").arg(i + 1);
        for (int m = 1; m <= 3; ++m)
            t.members.append(TeamMember{1000 * (i + 1) + m, QString(), 0});
        teams.append(t);
    }
    return teams;
}

void load(GroupCompeteScoring &s, int teams, const QList<TeamBonus> &bonus = {})
{
    s.setTeams(makeTeams(teams));
    TeamCompeteResult result;
    result.teams = bonus;
    s.rebuildRecords(bonus.isEmpty() ? QList<TeamCompeteResult>{} : QList<TeamCompeteResult>{result});
}

QList<int> values(const GroupCompeteScoring &s, int TeamInfo::*member)
{
    QList<int> out;
    for (const TeamInfo *t : s.records())
        out << t->*member;
    return out;
}

// Gives the team `pending` pending points (and as many total points) as uploads leave them.
void setPending(GroupCompeteScoring &s, int team, int pending)
{
    s.recordOfTeam(team)->competeScore = pending;
    s.recordOfTeam(team)->totalScore += pending;
}

} // namespace

class TestGroupCompeteScoring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quantities_data()
    {
        QTest::addColumn<int>("teams");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("buzzer");
        QTest::newRow("1") << 1 << 1 << 1;
        QTest::newRow("2") << 2 << 1 << 1;
        QTest::newRow("3") << 3 << 1 << 2;
        QTest::newRow("4") << 4 << 1 << 2;
        QTest::newRow("5") << 5 << 2 << 3;
        QTest::newRow("6") << 6 << 2 << 3;
        QTest::newRow("8") << 8 << 2 << 4;
        QTest::newRow("9") << 9 << 3 << 5;
    }
    void quantities()
    {
        QFETCH(int, teams);
        QFETCH(int, step);
        QFETCH(int, buzzer);
        QCOMPARE(GroupCompeteScoring::stepFor(teams), step);
        QCOMPARE(GroupCompeteScoring::buzzerAwardFor(teams), buzzer);
        QCOMPARE(GroupCompeteScoring::taskAwardFor(teams, 0), teams);
        QCOMPARE(GroupCompeteScoring::taskAwardFor(teams, teams - 1), 1);
    }

    void clockText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << "00 : 00";
        QTest::newRow("under a minute") << 59 << "00 : 59";
        QTest::newRow("a minute and five") << 65 << "01 : 05";
        QTest::newRow("an hour, not wrapped") << 3665 << "61 : 05";
        QTest::newRow("over a hundred minutes") << 6000 << "100 : 00";
    }
    void clockText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(GroupCompeteScoring::clockText(seconds), text);
    }

    // The records start at the points of the day of the first result only; teams it lacks at 0.
    void recordsFromResults()
    {
        GroupCompeteScoring s;
        load(s, 3, {{302, QString(), 7}, {399, QString(), 5}});
        QCOMPARE(values(s, &TeamInfo::teamId), (QList<int>{301, 302, 303}));
        QCOMPARE(values(s, &TeamInfo::totalScore), (QList<int>{0, 7, 0}));
        QCOMPARE(s.records().at(1)->teamName, QStringLiteral("第2组"));
        QCOMPARE(values(s, &TeamInfo::competeScore), (QList<int>{0, 0, 0}));
        QVERIFY(!s.changed());

        // No records yet (the points never came): presses are kept, scoring finds nobody.
        GroupCompeteScoring empty;
        empty.setTeams(makeTeams(2));
        empty.startContest(GroupCompeteScoring::Buzzer);
        QCOMPARE(empty.recordPress(1, 2001, 10, GroupCompeteScoring::Buzzer), -1);
        QVERIFY(empty.endBuzzer());
        QVERIFY(!empty.changed());
        QVERIFY(!empty.praise(0));
        QCOMPARE(empty.teamIndexOfStudent(2003), 1);
        QCOMPARE(empty.teamIndexOfStudent(9999), -1);
    }

    // Task contests: ranked by each team's latest press, the first presser of each team kept.
    void taskRanking_data()
    {
        QTest::addColumn<int>("teams");
        QTest::addColumn<QList<int>>("presses"); // sids in arrival order
        QTest::addColumn<QList<int>>("current");
        QTest::addColumn<QList<int>>("firstPressers"); // in ascending team index

        QTest::newRow("second team first, first team second")
            << 3 << QList<int>{2001, 1002} << QList<int>{2, 3, 0} << QList<int>{1002, 2001};
        QTest::newRow("a team pressing again moves behind")
            << 3 << QList<int>{2001, 1002, 2003} << QList<int>{3, 2, 0} << QList<int>{1002, 2001};
        QTest::newRow("all four") << 4 << QList<int>{4001, 3001, 2001, 1001} << QList<int>{1, 2, 3, 4}
                                  << QList<int>{1001, 2001, 3001, 4001};
        QTest::newRow("nobody") << 3 << QList<int>{} << QList<int>{0, 0, 0} << QList<int>{};
    }
    void taskRanking()
    {
        QFETCH(int, teams);
        QFETCH(QList<int>, presses);
        QFETCH(QList<int>, current);
        QFETCH(QList<int>, firstPressers);

        GroupCompeteScoring s;
        load(s, teams);
        s.startContest(GroupCompeteScoring::Task);
        int time = 100;
        for (int sid : presses)
            s.recordPress(s.teamIndexOfStudent(sid), sid, time += 100, GroupCompeteScoring::Task);
        QCOMPARE(s.endTask(), !presses.isEmpty());
        QCOMPARE(values(s, &TeamInfo::currentScore), current);
        QCOMPARE(values(s, &TeamInfo::competeScore), current);
        QCOMPARE(values(s, &TeamInfo::totalScore), current);
        QCOMPARE(s.taskFirstPressers().values(), firstPressers);
        QCOMPARE(s.changed(), !presses.isEmpty());
        QSet<int> ids;
        for (const TeamAnswerTime &a : s.answerOrder())
            ids.insert(a.teamId);
        QCOMPARE(ids.size(), s.answerOrder().size());
    }

    // A repeated press reports the earlier time; a new contest starts a new order, and only a new
    // task forgets the first pressers.
    void pressOrder()
    {
        GroupCompeteScoring s;
        load(s, 3);
        s.startContest(GroupCompeteScoring::Task);
        QCOMPARE(s.recordPress(0, 1001, 500, GroupCompeteScoring::Task), -1);
        QCOMPARE(s.recordPress(0, 1002, 900, GroupCompeteScoring::Task), 500);
        QCOMPARE(s.answerOrder().size(), 1);
        QCOMPARE(s.answerOrder().first().time, 900);
        s.startContest(GroupCompeteScoring::Buzzer);
        QVERIFY(s.answerOrder().isEmpty());
        QCOMPARE(s.taskFirstPressers().value(0), 1001);
        // Presses outside a task keep no first presser.
        s.recordPress(1, 2001, 100, GroupCompeteScoring::NoContest);
        QVERIFY(!s.taskFirstPressers().contains(1));
        s.startContest(GroupCompeteScoring::Task);
        QVERIFY(s.taskFirstPressers().isEmpty());
    }

    // Four teams, buzzer contest won by the third team, with pending points before it; then the
    // judgement (or none).
    void buzzerJudgements_data()
    {
        QTest::addColumn<int>("pendingBefore");
        QTest::addColumn<QString>("judgement");
        QTest::addColumn<QList<int>>("expected"); // current, pending, total - T

        QTest::newRow("pending 5, contest only") << 5 << "" << QList<int>{2, 7, 2};
        QTest::newRow("pending 5, right") << 5 << "right" << QList<int>{2, 9, 4};
        QTest::newRow("pending 5, wrong") << 5 << "wrong" << QList<int>{-4, 3, -2};
        QTest::newRow("pending 0, right") << 0 << "right" << QList<int>{2, 4, 4};
        QTest::newRow("pending 0, wrong clamps") << 0 << "wrong" << QList<int>{-2, 0, 0};
        QTest::newRow("pending 1, wrong clamps") << 1 << "wrong" << QList<int>{-3, 0, -1};
        QTest::newRow("pending 2, wrong just fits") << 2 << "wrong" << QList<int>{-4, 0, -2};
    }
    void buzzerJudgements()
    {
        QFETCH(int, pendingBefore);
        QFETCH(QString, judgement);
        QFETCH(QList<int>, expected);

        GroupCompeteScoring s;
        load(s, 4, {{303, QString(), 30}});
        setPending(s, 2, pendingBefore);
        const int T = s.recordOfTeam(2)->totalScore;
        s.startContest(GroupCompeteScoring::Buzzer);
        s.recordPress(2, 3002, 300, GroupCompeteScoring::Buzzer);
        s.recordPress(0, 1001, 400, GroupCompeteScoring::NoContest);
        QVERIFY(s.endBuzzer());
        QCOMPARE(values(s, &TeamInfo::currentScore), (QList<int>{0, 0, 2, 0}));
        QVERIFY(s.judgementOffered(2, false));
        QVERIFY(!s.judgementOffered(2, true));
        QVERIFY(!s.judgementOffered(0, false));

        if (judgement == QLatin1String("right"))
            QVERIFY(s.judgeRight(2));
        else if (judgement == QLatin1String("wrong"))
            QVERIFY(s.judgeWrong(2));
        const TeamInfo *team = s.recordOfTeam(2);
        QCOMPARE((QList<int>{team->currentScore, team->competeScore, team->totalScore - T}), expected);
        QCOMPARE(s.judgementOffered(2, false), judgement.isEmpty());
        QVERIFY(s.changed());
    }

    // After a task contest right changes nothing but closes the judgement; wrong takes the points
    // back (clamped to what is pending); praise and criticise stay open.
    void taskJudgements_data()
    {
        QTest::addColumn<int>("pendingBefore");
        QTest::addColumn<bool>("uploaded"); // the contest's points were taken by an upload
        QTest::addColumn<QString>("judgement");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QList<int>>("expected"); // current, pending, total - T

        QTest::newRow("right") << 0 << false << "right" << false << QList<int>{3, 3, 3};
        QTest::newRow("wrong") << 4 << false << "wrong" << true << QList<int>{-3, 4, 0};
        QTest::newRow("wrong after the points went up")
            << 0 << true << "wrong" << true << QList<int>{0, 0, 3};
    }
    void taskJudgements()
    {
        QFETCH(int, pendingBefore);
        QFETCH(bool, uploaded);
        QFETCH(QString, judgement);
        QFETCH(bool, panel);
        QFETCH(QList<int>, expected);

        GroupCompeteScoring s;
        load(s, 3);
        setPending(s, 0, pendingBefore);
        const int T = s.recordOfTeam(0)->totalScore;
        s.startContest(GroupCompeteScoring::Task);
        s.recordPress(0, 1001, 100, GroupCompeteScoring::Task);
        s.endTask();
        if (uploaded) {
            GroupCompeteScoring::Carried sent;
            QVERIFY(s.takeUpload(&sent));
            s.uploadSucceeded(sent);
        }
        const bool updated = judgement == QLatin1String("right") ? s.judgeRight(0) : s.judgeWrong(0);
        QCOMPARE(updated, panel);
        const TeamInfo *team = s.recordOfTeam(0);
        QCOMPARE((QList<int>{team->currentScore, team->competeScore, team->totalScore - T}), expected);
        QVERIFY(!s.judgementOffered(0, false));
        QVERIFY(s.praise(0));
        QVERIFY(s.criticise(0));
    }

    // Before any contest right and wrong only close the judgement and mark a change.
    void judgementBeforeAnyContest()
    {
        GroupCompeteScoring s;
        load(s, 4);
        QVERIFY(!s.judgementOffered(1, false));
        s.praise(1);
        QVERIFY(s.judgementOffered(1, false));
        GroupCompeteScoring::Carried sent;
        QVERIFY(s.takeUpload(&sent));
        QVERIFY(!s.judgeWrong(1));
        QCOMPARE(s.recordOfTeam(1)->currentScore, 1);
        QCOMPARE(s.recordOfTeam(1)->competeScore, 1);
        QVERIFY(s.changed());
        QVERIFY(!s.judgementOffered(1, false));
    }

    // Praise and criticise by the step of the number of teams; criticise never takes the pending
    // points below 0, yet always counts as a change.
    void praiseAndCriticise_data()
    {
        QTest::addColumn<int>("teams");
        QTest::addColumn<int>("pendingBefore");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("expected"); // current, pending, total - T

        QTest::newRow("praise, eight teams") << 8 << 0 << "praise" << QList<int>{2, 2, 2};
        QTest::newRow("praise, four teams") << 4 << 3 << "praise" << QList<int>{1, 4, 1};
        QTest::newRow("criticise, eight teams, pending 1 blocked")
            << 8 << 1 << "criticise" << QList<int>{0, 1, 0};
        QTest::newRow("criticise, eight teams, pending 2") << 8 << 2 << "criticise" << QList<int>{-2, 0, -2};
        QTest::newRow("criticise, nine teams, pending 5") << 9 << 5 << "criticise" << QList<int>{-3, 2, -3};
    }
    void praiseAndCriticise()
    {
        QFETCH(int, teams);
        QFETCH(int, pendingBefore);
        QFETCH(QString, action);
        QFETCH(QList<int>, expected);

        GroupCompeteScoring s;
        load(s, teams);
        setPending(s, 1, pendingBefore);
        const int T = s.recordOfTeam(1)->totalScore;
        QVERIFY(!s.changed());
        QVERIFY(action == QLatin1String("praise") ? s.praise(1) : s.criticise(1));
        const TeamInfo *team = s.recordOfTeam(1);
        QCOMPARE((QList<int>{team->currentScore, team->competeScore, team->totalScore - T}), expected);
        QVERIFY(s.changed());
    }

    // An upload carries the pending points once; only its success takes them off, keeping what
    // was gained meanwhile; a failure leaves them and counts as a change for the next upload.
    void uploads()
    {
        GroupCompeteScoring s;
        load(s, 3);
        GroupCompeteScoring::Carried sent;
        QVERIFY(!s.takeUpload(&sent));

        s.praise(0);
        s.praise(2);
        s.praise(2);
        QVERIFY(s.takeUpload(&sent));
        QCOMPARE(sent, (GroupCompeteScoring::Carried{{301, 1}, {302, 0}, {303, 2}}));
        QVERIFY(!s.changed());
        QVERIFY(!s.takeUpload(&sent));

        s.uploadFailed();
        QVERIFY(s.changed());
        QCOMPARE(values(s, &TeamInfo::competeScore), (QList<int>{1, 0, 2}));
        GroupCompeteScoring::Carried again;
        QVERIFY(s.takeUpload(&again));
        QCOMPARE(again, sent);

        // A gain while the upload is on its way stays pending after its success.
        s.praise(0);
        s.uploadSucceeded(again);
        QCOMPARE(values(s, &TeamInfo::competeScore), (QList<int>{1, 0, 0}));
        QCOMPARE(values(s, &TeamInfo::totalScore), (QList<int>{2, 0, 2}));
        QVERIFY(s.changed());

        // A loss meanwhile never takes the pending points below 0.
        GroupCompeteScoring::Carried third;
        QVERIFY(s.takeUpload(&third));
        s.recordOfTeam(0)->competeScore = 0;
        s.uploadSucceeded(third);
        QCOMPARE(s.recordOfTeam(0)->competeScore, 0);
    }
};

QTEST_MAIN(TestGroupCompeteScoring)
#include "tst_groupcompetescoring.moc"
