// The badge picker as the roster opens it through the hooks the rewards folder installs: laid
// over the roster's panel, titled for the recipients, and its choice sent as the roster's award.
#include "../roster/rostercloud.h"

#include "foundation/mymenu.h"
#include "rewards/badgeselector.h"
#include "rewards/rewardshooks.h"
#include "roster/rosterrewardhooks.h"
#include "roster/studentmainwindow.h"

class TestRewardsHooks : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        RewardsHooks::install();
    }
    void cleanupTestCase()
    {
        RosterRewardHooks::openStudentBadgePicker = nullptr;
        RosterRewardHooks::openTeamBadgePicker = nullptr;
        mCloud.reset();
    }

    void pickerOverThePanel_data()
    {
        QTest::addColumn<bool>("teams");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("teamIds");
        QTest::newRow("students") << false << QStringLiteral("颁发给 刘佳怡、黄可馨") << QString();
        QTest::newRow("teams") << true << QStringLiteral("颁发给 第一组") << QStringLiteral("3");
    }
    void pickerOverThePanel()
    {
        QFETCH(bool, teams);
        QFETCH(QString, title);
        QFETCH(QString, teamIds);
        StudentMainWindow w(0, QString(), {}, nullptr);
        w.show();
        if (teams) {
            Team t;
            t.id = 3;
            t.name = QStringLiteral("第一组");
            w.onWillBadgeToTeams({t});
        } else {
            w.onWillBadgeToStudents(QList<int>{101001, 101002});
        }
        auto *picker = w.panel()->findChild<BadgeSelector *>();
        QVERIFY(picker);
        QCOMPARE(picker->geometry(), w.panel()->rect());
        QCOMPARE(picker->title(), title);

        mCloud->platform().clearRequests();
        QSignalSpy result(PlatMgr::instance(), &PlatMgr::badge_issue_result);
        Badge badge;
        badge.id = 11;
        BadgeRes res;
        res.id = 21;
        res.bonuspoint = 1;
        Q_EMIT picker->badge_selected(badge, res, QPoint(10, 10), 1);
        QVERIFY(result.wait(15000));
        const FakePlatform::Request sent =
            mCloud->platform().last(FakePlatform::Platform, "/badge/issue.htm");
        QCOMPARE(sent.form.value("studentIds"), teams ? QString() : QStringLiteral("101001,101002"));
        QCOMPARE(sent.form.value("teamIds"), teamIds);
    }
};

QTEST_MAIN(TestRewardsHooks)
#include "tst_rewardshooks.moc"
