// The roster's flows without a window, against the fake platform through a services bundle of
// their own (a cloud client, settings, class and roster of the test's, none of the program's):
// the seat chart's submission chain in its order and its failures, and the roster's refresh with
// the answers it passes on.
#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatlayout.h"
#include "fakeplatform.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "ownservices.h"
#include "roster/rosterrefreshflow.h"
#include "roster/seatmanagerflow.h"
#include "seatchartfixture.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <memory>

namespace {

const QString kTeamSave = QStringLiteral("/class/student/teamsave.htm");
const QString kTeamDel = QStringLiteral("/class/student/teamdel.htm");
const QString kTeamList = QStringLiteral("/class/student/team.htm");
const QString kUserData = QStringLiteral("/user/data.htm");
const QString kBadgeCount = QStringLiteral("/student/badgecount.htm");
const QString kBadgeLimit = QStringLiteral("/badgeissue/limit.htm");
const QString kTeamPoints = QStringLiteral("/class/student/team/bonuspointlist.htm");

} // namespace

class TestRosterFlows : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    std::unique_ptr<OwnServices> mOwn;
    // The client of the flows' own services.
    PlatMgr *mMgr = nullptr;

    FeatureServices services() { return mOwn->bundle(); }

    // The paths the fake platform was asked for since the last clear, the login's own left out.
    QStringList asked() const
    {
        QStringList paths;
        for (const FakePlatform::Request &r : mPlatform->requests())
            paths << r.path;
        return paths;
    }

    bool storeTeam(const QString &classId, const QString &name)
    {
        Team team;
        team.name = name;
        team.members.append(TeamMember{1001, QStringLiteral("张伟"), 1});
        QSignalSpy result(mMgr->classes(), &ClassDataApi::save_team_result);
        mMgr->classes()->save_team(classId, 0, team);
        return result.wait(15000) && result.first().at(0).toInt() == 0;
    }

    bool readTeams(const QString &classId)
    {
        QSignalSpy result(mMgr->classes(), &ClassDataApi::get_team_result);
        mMgr->classes()->get_team(classId, 0);
        return result.wait(15000) && result.first().at(0).toInt() == 0;
    }

    // Two teams of two students each.
    static QList<SeatGroup *> chart()
    {
        return {SeatChartFixture::block(0, QStringLiteral("1组"), 0, 0, {1001, 1002}, 1001),
                SeatChartFixture::block(0, QStringLiteral("2组"), 300, 0, {2001, 2002}, 2001)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = std::make_unique<TestEnv>(0);
        mPlatform = std::make_unique<FakePlatform>();
        QVERIFY(mPlatform->listen());
        // No server.ini: the program's own client has no platform, only the flows' does, and it
        // sends the class and school of the flows' own settings and class.
        mOwn = std::make_unique<OwnServices>(mEnv->dataDir(), mPlatform->baseUrl());
        mOwn->settings().setSchoolId(9);
        mMgr = &mOwn->platform();
        mMgr->setReplyTimeout(std::chrono::seconds(10));
        QSignalSpy login(mMgr, &PlatMgr::login_result);
        mMgr->login(QString::fromLatin1(FakePlatform::kTeacher),
                    QString::fromLatin1(FakePlatform::kPassword));
        QVERIFY(login.wait(15000));
        QCOMPARE(login.first().at(0).toInt(), 0);
        mOwn->classContext().classId = QStringLiteral("101");
        mOwn->classContext().setGroupType(ClassContext::PublicGroup);
    }

    void cleanupTestCase()
    {
        mMgr = nullptr;
        mOwn.reset();
        mPlatform.reset();
        mEnv.reset();
    }

    void init()
    {
        QTRY_VERIFY(!mMgr->termBegin().isEmpty());
        mPlatform->clearFaults();
        mPlatform->clearRequests();
    }

    // A stored team the chart drops is deleted first, then the chart's teams are saved one by
    // one, the list is read back and the chart is kept and uploaded with the stored ids.
    void submitInOrder()
    {
        const QString cls = QStringLiteral("9801");
        QVERIFY(storeTeam(cls, QStringLiteral("旧组")));
        QVERIFY(readTeams(cls));
        mPlatform->clearRequests();

        SeatManagerFlow flow(services());
        flow.setClass(cls, 0);
        QSignalSpy uploaded(&flow, &SeatManagerFlow::uploaded);
        QSignalSpy failed(&flow, &SeatManagerFlow::failed);
        flow.submit(chart());
        QVERIFY(uploaded.wait(15000));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(asked(), (QStringList{kTeamDel, kTeamSave, kTeamSave, kTeamList, kUserData}));
        QCOMPARE(mPlatform->requests().at(1).value(QStringLiteral("teamName")), QStringLiteral("1组"));
        QCOMPARE(mPlatform->requests().at(2).value(QStringLiteral("teamName")), QStringLiteral("2组"));

        const QList<Team> stored = flow.storedTeams();
        QCOMPARE(stored.size(), 2);
        QFile file(ClassDataApi::teamSeatFilePath(cls, 0));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray kept = file.readAll();
        QCOMPARE(QString::fromUtf8(kept), mPlatform->requests().last().value(QStringLiteral("data")));
        const QList<SeatGroup *> keptChart = parseSeatLayout(kept);
        QCOMPARE(keptChart.size(), 2);
        QCOMPARE(keptChart.at(0)->teamId, stored.at(0).id);
        QCOMPARE(keptChart.at(1)->teamId, stored.at(1).id);
        for (SeatGroup *g : keptChart)
            freeSeatGroup(g);
    }

    // A failure midway: what the teacher is told, whether the wizard is done, and what went out.
    void failureMidway_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("over");
        QTest::addColumn<QStringList>("sent");

        QTest::newRow("save fails") << kTeamSave << 1021 << QStringLiteral("小组数据上传失败:故障") << false
                                    << QStringList{kTeamSave, kTeamList};
        QTest::newRow("team list fails") << kTeamList << 1022 << QStringLiteral("同步小组数据失败:故障")
                                         << true << QStringList{kTeamSave, kTeamSave, kTeamList};
        QTest::newRow("upload fails") << kUserData << 1023 << QStringLiteral("座次表数据上传失败:故障")
                                      << true << QStringList{kTeamSave, kTeamSave, kTeamList, kUserData};
        QTest::newRow("session lost") << kTeamSave << -2 << QString() << false << QStringList{kTeamSave};
    }

    void failureMidway()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, over);
        QFETCH(QStringList, sent);

        static int run = 0;
        const QString cls = QString::number(9810 + ++run);
        QVERIFY(readTeams(cls));
        mPlatform->clearRequests();
        if (code == -2)
            mPlatform->setSessionInvalid(FakePlatform::Platform, path);
        else
            mPlatform->setCode(FakePlatform::Platform, path, code, QStringLiteral("故障"));

        SeatManagerFlow flow(services());
        flow.setClass(cls, 0);
        QSignalSpy failed(&flow, &SeatManagerFlow::failed);
        QSignalSpy lost(&flow, &SeatManagerFlow::session_lost);
        QSignalSpy uploaded(&flow, &SeatManagerFlow::uploaded);
        QSignalSpy teamLists(mMgr->classes(), &ClassDataApi::get_team_result);
        flow.submit(chart());
        if (code == -2) {
            QVERIFY(lost.wait(15000));
            QCOMPARE(failed.size(), 0);
        } else {
            QVERIFY(failed.wait(15000));
            QCOMPARE(failed.first().at(0).toString(), text);
            QCOMPARE(failed.first().at(1).toBool(), over);
            QCOMPARE(lost.size(), 0);
        }
        // A chain that stops short reads the team list again at once (sent as the failure is told).
        QTRY_COMPARE_WITH_TIMEOUT(asked(), sent, 15000);
        QCOMPARE(uploaded.size(), 0);
        // Every list asked for is answered before the next case: a late answer would be taken
        // there for that case's own.
        QTRY_COMPARE_WITH_TIMEOUT(teamLists.size(), int(sent.count(kTeamList)), 15000);
        // The session's loss is the login's business: nothing more goes out in the meantime.
        if (code == -2) {
            QSignalSpy login(mMgr, &PlatMgr::login_result);
            mMgr->login(QString::fromLatin1(FakePlatform::kTeacher),
                        QString::fromLatin1(FakePlatform::kPassword));
            QVERIFY(login.wait(15000));
        }
    }

    // A retry after a save failed midway deletes the team the failed chain stored before saving
    // the chart again: the platform ends with the chart's two teams.
    void retryDeletesWhatTheFailedChainStored()
    {
        const QString cls = QStringLiteral("9830");
        QVERIFY(readTeams(cls));
        mPlatform->clearRequests();
        SeatManagerFlow flow(services());
        flow.setClass(cls, 0);
        QSignalSpy failed(&flow, &SeatManagerFlow::failed);
        QSignalSpy uploaded(&flow, &SeatManagerFlow::uploaded);
        int saves = 0;
        connect(mMgr->classes(), &ClassDataApi::save_team_result, &flow, [this, &saves] {
            if (++saves == 1)
                mPlatform->setCode(FakePlatform::Platform, kTeamSave, 1021, QStringLiteral("故障"));
        });
        flow.submit(chart());
        QVERIFY(failed.wait(15000));
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("小组数据上传失败:故障"));

        // Submitted again before the list read after the failure came: the flow waits for it.
        mPlatform->clearFaults();
        flow.submit(chart());
        QVERIFY(uploaded.wait(15000));
        QCOMPARE(asked(), (QStringList{kTeamSave, kTeamSave, kTeamList, kTeamDel, kTeamSave, kTeamSave,
                                       kTeamList, kUserData}));
        QVERIFY(readTeams(cls));
        const QList<Team> stored = mMgr->classes()->team_data(cls, 0);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).name, QStringLiteral("1组"));
        QCOMPARE(stored.at(1).name, QStringLiteral("2组"));
    }

    // An empty chart sends nothing.
    void emptyChartSendsNothing()
    {
        SeatManagerFlow flow(services());
        flow.setClass(QStringLiteral("9840"), 0);
        flow.submit({});
        QTest::qWait(0);
        QVERIFY(asked().isEmpty());
    }

    // The refresh asks for the counts, the points and the limits, and passes the counts and the
    // points on.
    void refreshPassesAnswersOn()
    {
        RosterRefreshFlow flow(services());
        QList<StudentBadgeCount> counts;
        QList<TeamCompeteResult> points;
        int countAnswers = 0;
        int pointAnswers = 0;
        connect(&flow, &RosterRefreshFlow::badge_counts_changed, this,
                [&](const QList<StudentBadgeCount> &c) { counts = c, ++countAnswers; });
        connect(&flow, &RosterRefreshFlow::team_points_changed, this,
                [&](const QList<TeamCompeteResult> &r) { points = r, ++pointAnswers; });
        QSignalSpy limits(mMgr->badges(), &BadgeApi::get_badge_limit_result);
        flow.refresh();
        QVERIFY(limits.wait(15000));
        QTRY_VERIFY(countAnswers == 1 && pointAnswers == 1);
        // The three go out together: the platform may take them in any order.
        QStringList paths = asked();
        paths.sort();
        QCOMPARE(paths, (QStringList{kBadgeLimit, kTeamPoints, kBadgeCount}));
        QCOMPARE(mPlatform->last(FakePlatform::Platform, kBadgeCount).value(QStringLiteral("groupId")),
                 QStringLiteral("101"));
        // The school's limits: the school of the bundle's settings.
        QCOMPARE(mPlatform->last(FakePlatform::Platform, kBadgeLimit).value(QStringLiteral("groupId")),
                 QStringLiteral("9"));
        QVERIFY(!counts.isEmpty());
        QCOMPARE(counts.size(), mMgr->badges()->badgeCounts().size());
        QCOMPARE(counts.first().sid, mMgr->badges()->badgeCounts().first().sid);
        QCOMPARE(points.size(), mMgr->classes()->team_compete_results().size());
    }

    // A failed answer is passed on to nobody: the views keep what they show.
    void failedAnswerChangesNothing()
    {
        RosterRefreshFlow flow(services());
        int told = 0;
        connect(&flow, &RosterRefreshFlow::badge_counts_changed, this, [&told] { ++told; });
        connect(&flow, &RosterRefreshFlow::team_points_changed, this, [&told] { ++told; });
        mPlatform->setCode(FakePlatform::Platform, kBadgeCount, 3, QStringLiteral("忙"));
        mPlatform->setStatus(FakePlatform::Platform, kTeamPoints, 500);
        QSignalSpy counts(mMgr->badges(), &BadgeApi::get_badge_count_result);
        QSignalSpy points(mMgr->classes(), &ClassDataApi::get_team_compete_result);
        flow.refresh();
        QVERIFY(counts.wait(15000));
        QTRY_COMPARE_WITH_TIMEOUT(points.size(), 1, 15000);
        QVERIFY(counts.first().at(0).toInt() != 0);
        QVERIFY(points.first().at(0).toInt() != 0);
        QCOMPARE(told, 0);
    }
};

QTEST_MAIN(TestRosterFlows)
#include "tst_rosterflows.moc"
